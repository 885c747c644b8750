#include "cmd/DocumentCommands.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/MainFrame.h"
#include "core/FileDialog.h"
#include "dlg/FirmwareFileDlg.h"
#include "dlg/ModemTypesDlg.h"
#include "dlg/UpgradeFilesDlg.h"
#include "log/ZefraView.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "ui/MessageBoxes.h"

namespace zefra::gui {
namespace {

std::string ToLocal(const QString& s) { return s.toLocal8Bit().toStdString(); }
QString FromLocal(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string FileNameOf(const QString& path) { return ToLocal(QFileInfo(path).fileName()); }

const char* const kSettingsFilter = "Zefra Settings (*.zsp) | * | All Files (*.*) | * ||";

// New makes sure the chosen file can be written before the family is asked for. An existing
// file is left as it is (the record replaces it only once written whole); a new one is
// created empty, and stays so when the family choice is cancelled.
bool CanCreate(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// What New changes before the family is chosen: the settings record (the family buttons set
// the family at once), the document's paths and state, the modem choice and the current
// directory, which is the settings folder.
class DocumentBeforeNew {
 public:
  explicit DocumentBeforeNew(const CZefraDoc& doc)
      : m_record(doc), m_state(doc), m_bModemChosen(doc.m_bModemChosen),
        m_currentDir(QDir::currentPath()) {}
  void Restore(CZefraDoc& doc) const {
    static_cast<SettingsRecord&>(doc) = m_record;
    static_cast<DocumentState&>(doc) = m_state;
    doc.m_bModemChosen = m_bModemChosen;
    QDir::setCurrent(m_currentDir);
  }

 private:
  SettingsRecord m_record;
  DocumentState m_state;
  int m_bModemChosen;
  QString m_currentDir;
};

}  // namespace

std::optional<QString> CDocumentCommands::ChooseFile(const FileDialogRequest& request) {
  std::string path;
  switch (m_frame.UI().ChooseFile(request, path)) {
    case FileDialogResult::Chosen:
      return QString::fromLocal8Bit(path.c_str());
    case FileDialogResult::Unavailable:
      ReportNoFileDialog(m_frame.UI());
      break;
    case FileDialogResult::Cancelled:
      break;
  }
  return std::nullopt;
}

void CDocumentCommands::OfferSave(const char* question) {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  if (!doc.m_bSettingsChanged) return;
  if (ShowMessageBox(&m_frame, question, "Settings Changed", MsgButtons::YesNo,
                     MsgIcon::Question) == MsgAnswer::Yes) {
    doc.m_bSettingsChanged = 0;
    // Upgrade mode forgets changes before anyone asks, so this is the Save of builder mode.
    SaveSettingsIfBuilder();
  }
}

void CDocumentCommands::OnFileNew() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  OfferSave("Save current Zefra settings?");

  const auto chosen = ChooseFile({true, "Create New Zefra zsp", "zsp", "zefra", "",
                                  kSettingsFilter, true});
  if (!chosen) return;
  // Until the family is chosen the open document stays whole: a Cancel puts back what New
  // touched, so that later commands do not take their files from the new file's folder.
  const DocumentBeforeNew before(doc);
  doc.m_bModemChosen = 0;
  doc.m_strSettingsPath = ToLocal(*chosen);
  const bool existed = QFileInfo::exists(*chosen);
  if (!CanCreate(*chosen)) {
    ShowMessageBox(&m_frame, "Could not create zsp file " + FileNameOf(*chosen),
                   "File Write Error", MsgButtons::Ok, MsgIcon::Exclamation);
    before.Restore(doc);
    return;
  }

  // The S-record names are kept relative to the settings file's directory: offer the files
  // of the directory the new file goes to.
  doc.m_szSettingsDir = ToLocal(QFileInfo(*chosen).absolutePath() + QDir::separator());

  CModemTypesDlg types(&m_frame, doc);
  if (types.exec() != QDialog::Accepted) {
    before.Restore(doc);
    // The empty file made for the new settings goes again; an existing file was never touched.
    if (!existed && QFileInfo(*chosen).size() == 0) QFile::remove(*chosen);
    return;
  }
  ApplyNewDefaults(doc, doc.m_nModemFamily);
  OnSelectUpgradeFiles();

  const FileFailureMessage cannotCreate{"Could not create zsp file " + FileNameOf(*chosen),
                                        "File Write Error"};
  if (SaveDocumentFile(doc, m_frame.App(), m_frame.UI(), doc.m_strSettingsPath, &cannotCreate) !=
      DocFileResult::Ok)
    return;
  doc.m_bSettingsLoaded = 1;
  m_frame.SetPathName(*chosen, true);
}

void CDocumentCommands::OnFileOpen() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  OfferSave("Save current settings?");
  doc.m_bLoadFailed = 0;
  const auto chosen =
      ChooseFile({false, "Open Zefra zsp File", "*.zsp", "*.zsp", "",
                  "Zefra Settings (*.zsp) | *.zsp | All Files (*.*) | *.* ||", false});
  if (!chosen) return;
  // The document takes the file's path only once the file has been read whole.
  const std::string path = ToLocal(*chosen);
  const FileFailureMessage cannotOpen{"Could not open zsp file " + FileNameOf(*chosen),
                                      "File Open Error"};
  if (OpenDocumentFile(doc, m_frame.App(), m_frame.UI(), path, &cannotOpen) ==
          DocFileResult::Ok &&
      !doc.m_bLoadFailed) {
    doc.m_strSettingsPath = path;
    m_frame.SetPathName(*chosen, true);
  }
}

void CDocumentCommands::OnFileSave() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  doc.m_bSaveFailed = 0;
  doc.m_strSettingsPath = m_frame.PathBytes();
  const FileFailureMessage cannotSave{"Could not save rsp file " + doc.m_strSettingsPath,
                                      "File Save Error"};
  if (SaveDocumentFile(doc, m_frame.App(), m_frame.UI(), doc.m_strSettingsPath, &cannotSave) !=
      DocFileResult::Ok) {
    doc.m_bSaveFailed = 1;
    return;
  }
  m_frame.SetPathName(doc.m_strSettingsPath, false);
}

void CDocumentCommands::OnFileSaveAs() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  doc.m_bLoadFailed = 0;
  const auto chosen =
      ChooseFile({true, "Save zsp File", "zsp", doc.m_strSettingsPath, "", kSettingsFilter, true});
  if (!chosen) return;
  doc.m_strSettingsPath = ToLocal(*chosen);
  const FileFailureMessage cannotCreate{"Could not create zsp file " + FileNameOf(*chosen),
                                        "File Write Error"};
  if (SaveDocumentFile(doc, m_frame.App(), m_frame.UI(), doc.m_strSettingsPath, &cannotCreate) !=
      DocFileResult::Ok)
    return;
  m_frame.SetPathName(*chosen, true);
}

void CDocumentCommands::OnSelectUpgradeFiles() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  const bool upgradeMode = m_frame.App().m_bUpgradeExe != 0;
  const QString dir = FromLocal(doc.m_szSettingsDir);
  auto enterSettingsDir = [&] {
    if (!dir.isEmpty()) QDir::setCurrent(dir);
    m_frame.PumpWaitingMessages();
  };

  if (doc.m_nModemFamily != kFamilyTessin) {
    enterSettingsDir();
    CFirmwareFileDlg dlg(&m_frame, &doc, upgradeMode, QDir::currentPath());
    dlg.m_strFirmwareFile = doc.m_strFirmwareFile;
    dlg.m_strUserAtCommand = doc.m_strUserAtCommand;
    if (dlg.exec() != QDialog::Accepted) return;
    doc.m_strLoadModuleFile = "NOFILEHERE";
    doc.m_strFirmwareFile = dlg.m_strFirmwareFile;
    doc.m_strUserAtCommand = dlg.m_strUserAtCommand;
    doc.m_bSettingsChanged = 1;
    doc.m_bFilesSelected = 1;
    return;
  }

  for (;;) {
    enterSettingsDir();
    CUpgradeFilesDlg dlg(&m_frame, &doc, upgradeMode, QDir::currentPath());
    dlg.m_strLoadModuleFile = doc.m_strLoadModuleFile;
    dlg.m_strFirmwareFile = doc.m_strFirmwareFile;
    dlg.m_strUserAtCommand = doc.m_strUserAtCommand;
    if (dlg.exec() != QDialog::Accepted) return;
    if (dlg.m_strLoadModuleFile != dlg.m_strFirmwareFile) {
      doc.m_strLoadModuleFile = dlg.m_strLoadModuleFile;
      doc.m_strFirmwareFile = dlg.m_strFirmwareFile;
      doc.m_strUserAtCommand = dlg.m_strUserAtCommand;
      doc.m_bSettingsChanged = 1;
      doc.m_bFilesSelected = 1;
      return;
    }
    StandardMessageBox(&m_frame, "Loader module and firmware file can't be the same!");
  }
}

void CDocumentCommands::SaveSettingsIfBuilder() {
  if (m_frame.App().m_bUpgradeExe)
    m_frame.GetActiveDocument().m_bSettingsChanged = 0;
  else
    OnFileSave();
}

}  // namespace zefra::gui
