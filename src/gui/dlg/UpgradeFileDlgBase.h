#pragma once
#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zefra {
class CZefraDoc;
}

namespace zefra::gui {

// Names of the ordinary files of `dir` matching the wildcard `pattern` ("*.s37", "*"), letter
// case ignored as the file dialogs of the settings' home system do, sorted the same way. The
// names are the file system's bytes.
std::vector<std::string> OrdinaryFiles(const std::string& dir, const std::string& pattern);

// What the two upgrade-file dialogs share: the firmware list, the AT command sent after the
// upgrade and the Options button. The caller fills the copies before exec() and reads them
// back after OK; Cancel leaves them as they were. No file is opened or examined.
class CUpgradeFileDlgBase : public QDialog {
  Q_OBJECT
 public:
  std::string m_strFirmwareFile;
  std::string m_strUserAtCommand;

  int exec() override;
  void accept() override;

 protected:
  // In builder mode the lists offer the files of `directory`; in upgrade mode each list holds
  // only its copy's own text. `doc` is the document Options edits; without one the button
  // does nothing.
  CUpgradeFileDlgBase(QWidget* parent, CZefraDoc* doc, bool upgradeMode, QString directory,
                      bool withLoader);
  // Fills a list from the directory (builder) or with the copy alone (upgrade mode) and
  // selects the first entry the copy begins. The copy is a name of the system, not the
  // settings' stored text.
  void FillList(QComboBox* list, const QString& pattern, const std::string& copy);
  virtual void FillLists() = 0;
  // False, the person told why, when a chosen name cannot be stored.
  virtual bool ReadLists() = 0;

  // The firmware list's pattern: S-record names, or every file when "Show all files" (the
  // firmware-only dialog of builder mode) is checked.
  QString FirmwarePattern() const;
  // Checks "Show all files" when the stored name is no S-record name.
  void OfferAllFilesFor(const std::string& name);

  QComboBox* m_pLoaderList = nullptr;    // 1009, only with the loader module
  QComboBox* m_pFirmwareList = nullptr;  // 1010
  QCheckBox* m_pAllFiles = nullptr;      // the firmware-only dialog of builder mode

 private:
  void OnOptions();

  CZefraDoc* m_pDoc;
  bool m_bUpgradeMode;
  QString m_strDirectory;
  QLineEdit* m_pAtCommand = nullptr;  // 1003
};

}  // namespace zefra::gui
