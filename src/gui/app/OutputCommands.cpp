/*
 * Puts the output commands on the main frame: one COutputCommands per frame, found again through
 * its object name, owns the results printer and passes each command to the engine's document,
 * package or clipboard routines. InstallOutputCommands must run before the commands can fire and
 * before EndPrintPreview can end anything. A repeated install returns the existing object, so no
 * handler is registered twice. The object is a child of the frame, so the frame deletes it, and
 * its destructor deletes the printer.
 */
#include "app/OutputCommands.h"

#include <QFile>

#include "run/CommandIds.h"
#include "app/MainFrame.h"
#include "log/ResultsClipboard.h"
#include "log/ResultsOutput.h"
#include "log/ResultsPrinter.h"
#include "package/FileNames.h"
#include "run/StartupDecision.h"

namespace zefra::gui {

COutputCommands::COutputCommands(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_pPrinter(new CResultsPrinter(frame.GetActiveDocument(), &frame)) {
  // OutputCommandsOf finds this object by this name, so a change here breaks the once-only install
  // and EndPrintPreview.
  setObjectName(QStringLiteral("OutputCommands"));
}

COutputCommands::~COutputCommands() { delete m_pPrinter; }

void COutputCommands::OnSaveResults() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  // The name proposed is the document's title without its extension, plus ".txt".
  doc.m_szExeBaseName = FileTitleOf(m_frame.PathBytes().empty()
                                        ? m_frame.DocumentTitle().toStdString()
                                        : m_frame.TitleBytes());
  // The running program and, in upgrade mode, the file it reads its package from.
  std::vector<std::string> programFiles = {RealProgramPath(nullptr)};
  // Outside upgrade mode the list holds only the running program.
  if (m_frame.App().m_bUpgradeExe) programFiles.push_back(m_frame.App().m_strProgramFile);
  zefra::OnSaveResults(doc, m_frame.UI(), programFiles);
}

void COutputCommands::OnBuildExecutable() {
  // The program part is this program itself, found first.
  m_frame.Documents().OnBuildExecutable(RealProgramPath(nullptr));
}

void COutputCommands::OnExtractSourceFiles() {
  m_frame.Documents().OnExtractSourceFiles();
}

void COutputCommands::OnExtractFromOtherExe() {
  m_frame.Documents().OnExtractFromOtherExe();
}

void COutputCommands::OnEditCopy() { CopyResultsToClipboard(m_frame.GetActiveDocument(), m_frame.UI()); }

COutputCommands* OutputCommandsOf(CMainFrame& frame) {
  // Only the frame's own children are searched, so an object of this name deeper in the tree is
  // not taken.
  return frame.findChild<COutputCommands*>(QStringLiteral("OutputCommands"),
                                            Qt::FindDirectChildrenOnly);
}

COutputCommands& InstallOutputCommands(CMainFrame& frame) {
  // A second install returns the first object, so no handler is registered twice and no second
  // printer is made.
  if (COutputCommands* existing = OutputCommandsOf(frame)) return *existing;
  auto* c = new COutputCommands(frame);
  frame.SetCommandHandler(ID_SAVE_UPGRADE_RESULTS, [c] { c->OnSaveResults(); });
  frame.SetCommandHandler(ID_BUILD_EXECUTABLE, [c] { c->OnBuildExecutable(); });
  frame.SetCommandHandler(ID_EXTRACT_SOURCE_FILES, [c] { c->OnExtractSourceFiles(); });
  frame.SetCommandHandler(ID_EXTRACT_FROM_OTHER_EXE, [c] { c->OnExtractFromOtherExe(); });
  // The three print commands go straight to the printer; the other commands pass through this
  // object.
  frame.SetCommandHandler(ID_FILE_PRINT_SETUP, [c] { c->Printer().OnFilePrintSetup(); });
  frame.SetCommandHandler(ID_FILE_PRINT, [c] { c->Printer().OnFilePrint(); });
  frame.SetCommandHandler(ID_FILE_PRINT_PREVIEW, [c] { c->Printer().OnFilePrintPreview(); });
  frame.SetCommandHandler(ID_EDIT_COPY, [c] { c->OnEditCopy(); });
  return *c;
}

bool EndPrintPreview(CMainFrame& frame) {
  COutputCommands* c = OutputCommandsOf(frame);
  // False before InstallOutputCommands or when no preview is shown, so the close request goes on
  // as usual.
  if (!c || !frame.GetActiveDocument().m_bPreviewActive) return false;
  c->Printer().EndPreview();
  return true;
}

}  // namespace zefra::gui
