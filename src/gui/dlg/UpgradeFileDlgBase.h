#pragma once
#include <QDialog>
#include <string>

#include "core/BuilderDialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zefra::gui {

// What the two upgrade-file dialogs share ("Select Upgrade Files"): the lists the engine's
// request holds with their preselection, the AT command sent after the upgrade and the
// Options button, which runs the request's Options. On OK the names of the selected entries
// ("" for a list without a selection) and the edit's text go into the request; Cancel leaves
// it as it was. No file is opened or examined.
class CUpgradeFileDlgBase : public QDialog {
  Q_OBJECT
 public:
  int exec() override;
  void accept() override;

 protected:
  CUpgradeFileDlgBase(QWidget* parent, UpgradeFilesRequest& request);

  UpgradeFilesRequest& m_request;

 private:
  // The firmware list shown: every ordinary file while "Show all files" is checked.
  const UpgradeFileList& FirmwareList() const;
  // Fills the list; selects the entry named `pick` when the list holds it, else the list's
  // own preselection.
  static void Fill(QComboBox* list, const UpgradeFileList& entries, const std::string& pick);

  QComboBox* m_pLoaderList = nullptr;    // 1009, only with the loader module
  QComboBox* m_pFirmwareList = nullptr;  // 1010
  QCheckBox* m_pAllFiles = nullptr;      // the firmware-only dialog of builder mode
  QLineEdit* m_pAtCommand = nullptr;     // 1003
};

}  // namespace zefra::gui
