#pragma once
#include <QObject>

namespace zefra::gui {

class CMainFrame;
class CResultsPrinter;

// The commands that take things out of the program, wired on the frame: Save Upgrade
// Results (32776), Build Executable File (32793), Extract Source Files (32794), Extract
// Source Files EXE (32795), Print Setup (57606), Print (57607), Print Preview (57609) and
// Copy (57634). The work is the engine's; this object adds the printer and the clipboard.
// It lives as a child of the frame. When they are enabled is decided by the frame's update
// handlers.
class COutputCommands : public QObject {
  Q_OBJECT
 public:
  explicit COutputCommands(CMainFrame& frame);
  ~COutputCommands() override;

  CResultsPrinter& Printer() { return *m_pPrinter; }

  void OnSaveResults();
  void OnBuildExecutable();
  void OnExtractSourceFiles();
  void OnExtractFromOtherExe();
  void OnEditCopy();

 private:
  CMainFrame& m_frame;
  CResultsPrinter* m_pPrinter;
};

// Creates the commands on the frame (once) and registers their handlers.
COutputCommands& InstallOutputCommands(CMainFrame& frame);
// The frame's output commands, or nullptr before InstallOutputCommands.
COutputCommands* OutputCommandsOf(CMainFrame& frame);

// For the close request: while a print preview is shown (m_bPreviewActive), a close of the
// main window only ends the preview. True when there was one to end.
bool EndPrintPreview(CMainFrame& frame);

}  // namespace zefra::gui
