#pragma once
#include <QString>
#include <optional>

#include "core/FrontEnd.h"

namespace zefra::gui {

class CMainFrame;

// The document commands of the view: New, Open, Save, Save As and Select Upgrade File(s),
// and the save the other commands use.
class CDocumentCommands {
 public:
  explicit CDocumentCommands(CMainFrame& frame) : m_frame(frame) {}

  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnSelectUpgradeFiles();
  // Builder mode: Save. Upgrade mode never writes settings; it only forgets the change.
  void SaveSettingsIfBuilder();
  // Asks `question` (caption "Settings Changed") when the settings changed; on Yes saves them.
  void OfferSave(const char* question);

 private:
  // The platform's file dialog; nothing on Cancel, or when it could not be shown (told).
  std::optional<QString> ChooseFile(const FileDialogRequest& request);
  CMainFrame& m_frame;
};

}  // namespace zefra::gui
