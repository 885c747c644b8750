#include "run/DocumentCommands.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/AppState.h"
#include "core/BuilderDialogs.h"
#include "core/EngineContext.h"
#include "core/FileDialog.h"
#include "core/FrontEnd.h"
#include "core/Platform.h"
#include "core/RecentFileList.h"
#include "package/BuildExecutable.h"
#include "package/DocumentFile.h"
#include "package/ExtractSources.h"
#include "package/FileNames.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"
#include "run/UpgradeFileChoice.h"

namespace zefra {
namespace {

const char* const kSettingsFilter = "Zefra Settings (*.zsp) | * | All Files (*.*) | * ||";
const char* const kOpenFilter = "Zefra Settings (*.zsp) | *.zsp | All Files (*.*) | *.* ||";
const char* const kCaptionWriteError = "File Write Error";

// New makes sure the chosen file can be written before the family is asked for. An existing
// file is left as it is (the record replaces it only once written whole); a new one is
// created empty, and stays so when the family choice is cancelled.
bool CanCreate(const std::string& path) {
  std::FILE* f = platform::OpenFile(path, "ab");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool IsEmptyFile(const std::string& path) {
  std::FILE* f = platform::OpenFile(path, "rb");
  if (!f) return false;
  const bool empty = std::fgetc(f) == EOF;
  std::fclose(f);
  return empty;
}

// What New changes before the family is chosen: the settings record, the document's paths
// and state, the modem choice and the current directory, which is the settings folder.
class DocumentBeforeNew {
 public:
  explicit DocumentBeforeNew(const CZefraDoc& doc)
      : m_record(doc), m_state(doc), m_bModemChosen(doc.m_bModemChosen) {
    m_currentDir = platform::CurrentFolder();
  }
  void Restore(CZefraDoc& doc) const {
    static_cast<SettingsRecord&>(doc) = m_record;
    static_cast<DocumentState&>(doc) = m_state;
    doc.m_bModemChosen = m_bModemChosen;
    if (!m_currentDir.empty()) platform::ChangeFolder(m_currentDir);
  }

 private:
  SettingsRecord m_record;
  DocumentState m_state;
  int m_bModemChosen;
  std::string m_currentDir;
};

}  // namespace

DocumentCommands::DocumentCommands(EngineContext& ctx, BuilderDialogs& dialogs,
                                   RecentFileList& recent)
    : m_ctx(ctx), m_dialogs(dialogs), m_recent(recent) {}

void DocumentCommands::PathChanged() {
  if (m_onPathChanged) m_onPathChanged();
}

void DocumentCommands::OfferSave(const char* question) {
  CZefraDoc& doc = m_ctx.doc;
  if (!doc.m_bSettingsChanged) return;
  if (m_ctx.ui.MessageBox(question, "Settings Changed", MsgButtons::YesNo, MsgIcon::Question) ==
      MsgAnswer::Yes) {
    doc.m_bSettingsChanged = 0;
    // Upgrade mode forgets changes before anyone asks, so this is the Save of builder mode.
    SaveSettingsIfBuilder();
  }
}

void DocumentCommands::SaveSettingsIfBuilder() {
  if (m_ctx.app.m_bUpgradeExe)
    m_ctx.doc.m_bSettingsChanged = 0;
  else
    OnFileSave();
}

void DocumentCommands::OnFileNew() {
  CZefraDoc& doc = m_ctx.doc;
  FrontEnd& ui = m_ctx.ui;
  OfferSave("Save current Zefra settings?");

  std::string chosen;
  if (!AskForFile(ui, {true, "Create New Zefra zsp", "zsp", "zefra", "", kSettingsFilter, true},
                  chosen))
    return;
  // Until the family is chosen the open document stays whole: a Cancel puts back what New
  // touched, so that later commands do not take their files from the new file's folder.
  const DocumentBeforeNew before(doc);
  doc.m_bModemChosen = 0;
  // The modem chosen for the previous document names a modem of its own setting; the new
  // one starts without a choice, so that the run offers the modems found here.
  doc.m_strSelectedModem.clear();
  doc.m_strPortName.clear();
  doc.m_strSettingsPath = chosen;
  const bool existed = platform::PathExists(chosen);
  if (!CanCreate(chosen)) {
    ui.MessageBox("Could not create zsp file " + FileNameOf(chosen), kCaptionWriteError,
                  MsgButtons::Ok, MsgIcon::Exclamation);
    before.Restore(doc);
    return;
  }

  // The S-record names are kept relative to the settings file's directory: offer the files
  // of the directory the new file goes to.
  doc.m_szSettingsDir = FolderOf(AbsolutePathOf(chosen));

  int family = -1;
  const DialogResult types = m_dialogs.ChooseModemFamily(family);
  if (types != DialogResult::Ok || family < kFamilyTessin || family > kFamilyPramond) {
    if (types == DialogResult::Unavailable)
      ui.MessageBox("Could not create modem dialog box", kCaptionProgramError, MsgButtons::Ok,
                    MsgIcon::Exclamation);
    before.Restore(doc);
    // The empty file made for the new settings goes again; an existing file was never touched.
    if (!existed && IsEmptyFile(chosen)) platform::RemoveFile(chosen.c_str());
    return;
  }
  doc.m_nModemFamily = family;
  ApplyNewDefaults(doc, family);
  OnSelectUpgradeFiles();

  const FileFailureMessage cannotCreate{"Could not create zsp file " + FileNameOf(chosen),
                                        kCaptionWriteError};
  if (SaveDocumentFile(doc, m_ctx.app, ui, doc.m_strSettingsPath, &cannotCreate) !=
      DocFileResult::Ok)
    return;
  doc.m_bSettingsLoaded = 1;
  SetPathName(chosen, true);
}

void DocumentCommands::OnFileOpen() {
  CZefraDoc& doc = m_ctx.doc;
  OfferSave("Save current settings?");
  doc.m_bLoadFailed = 0;
  std::string chosen;
  if (!AskForFile(m_ctx.ui, {false, "Open Zefra zsp File", "*.zsp", "*.zsp", "", kOpenFilter,
                             false},
                  chosen))
    return;
  // The document takes the file's path only once the file has been read whole.
  const FileFailureMessage cannotOpen{"Could not open zsp file " + FileNameOf(chosen),
                                      "File Open Error"};
  if (zefra::OpenDocumentFile(doc, m_ctx.app, m_ctx.ui, chosen, &cannotOpen) ==
          DocFileResult::Ok &&
      !doc.m_bLoadFailed) {
    doc.m_strSettingsPath = chosen;
    SetPathName(chosen, true);
  }
}

void DocumentCommands::OnFileSave() {
  CZefraDoc& doc = m_ctx.doc;
  doc.m_bSaveFailed = 0;
  doc.m_strSettingsPath = m_strPathName;
  const FileFailureMessage cannotSave{"Could not save rsp file " + doc.m_strSettingsPath,
                                      "File Save Error"};
  if (SaveDocumentFile(doc, m_ctx.app, m_ctx.ui, doc.m_strSettingsPath, &cannotSave) !=
      DocFileResult::Ok) {
    doc.m_bSaveFailed = 1;
    return;
  }
  SetPathName(doc.m_strSettingsPath, false);
}

void DocumentCommands::OnFileSaveAs() {
  CZefraDoc& doc = m_ctx.doc;
  doc.m_bLoadFailed = 0;
  std::string chosen;
  if (!AskForFile(m_ctx.ui,
                  {true, "Save zsp File", "zsp", doc.m_strSettingsPath, "", kSettingsFilter, true},
                  chosen))
    return;
  doc.m_strSettingsPath = chosen;
  const FileFailureMessage cannotCreate{"Could not create zsp file " + FileNameOf(chosen),
                                        kCaptionWriteError};
  if (SaveDocumentFile(doc, m_ctx.app, m_ctx.ui, doc.m_strSettingsPath, &cannotCreate) !=
      DocFileResult::Ok)
    return;
  SetPathName(chosen, true);
}

void DocumentCommands::OnSelectUpgradeFiles() {
  SelectUpgradeFiles(m_ctx.doc, m_ctx.app.m_bUpgradeExe != 0, m_dialogs, m_ctx.ui,
                     [this] { return OnOptions(); });
}

bool DocumentCommands::OnOptions() { return EditOptions(m_ctx.doc, m_dialogs, m_ctx.ui); }

void DocumentCommands::OnFileMruFile(int index) {
  const std::vector<std::string> paths = m_recent.Paths();
  if (index < 0 || index >= static_cast<int>(paths.size())) return;
  const std::string path = paths[static_cast<size_t>(index)];
  // Recent and dropped files replace the document as Open does: changed settings first.
  OfferSave("Save current settings?");
  if (!OpenDocumentFile(path)) {
    m_recent.RemovePath(index);
    PathChanged();
  }
}

void DocumentCommands::OnDropFiles(const std::vector<std::string>& paths, bool previewActive) {
  if (m_ctx.doc.m_bUpgradeInProgress || previewActive || paths.empty()) return;
  OfferSave("Save current settings?");
  for (const std::string& path : paths) OpenDocumentFile(path);
}

void DocumentCommands::OnBuildExecutable(const std::string& runningProgram) {
  zefra::OnBuildExecutable(m_ctx.doc, m_ctx.app, m_ctx.ui, m_strPathName, runningProgram);
}

void DocumentCommands::OnExtractSourceFiles() {
  zefra::OnExtractSourceFiles(m_ctx.doc, m_ctx.app, m_ctx.ui);
}

void DocumentCommands::OnExtractFromOtherExe() {
  zefra::OnExtractFromOtherExe(m_ctx.doc, m_ctx.app, m_ctx.ui);
}

InitiateHooks DocumentCommands::InitiateHooksWith(std::function<void()> clearLog,
                                                  std::function<void()> postRunUpgrade) {
  return {std::move(clearLog), std::move(postRunUpgrade), [this] { OnSelectUpgradeFiles(); },
          [this] { SaveSettingsIfBuilder(); },
          [this](const char* question) { OfferSave(question); }};
}

bool DocumentCommands::OpenDocumentFile(const std::string& path) {
  // The reader tells the person about every failure itself.
  const DocFileResult result = zefra::OpenDocumentFile(m_ctx.doc, m_ctx.app, m_ctx.ui, path);
  switch (result) {
    case DocFileResult::Ok:
      // The recent files are the builder's settings files: an upgrade executable, which the
      // builder cannot open, never joins them.
      if (!m_ctx.app.m_bUpgradeExe) m_ctx.doc.m_strSettingsPath = path;
      SetPathName(path, !m_ctx.app.m_bUpgradeExe);
      return true;
    case DocFileResult::Invalid:
      // A damaged upgrade executable: its window, which can do nothing, says which file it
      // is rather than "Untitled".
      if (m_ctx.app.m_bUpgradeExe) SetPathName(path, false);
      return true;
    case DocFileResult::Refused:
      // The file opened but gave no settings: the window stays, the document keeps its name.
      return true;
    case DocFileResult::CannotOpen:
    case DocFileResult::Failed:
      break;
  }
  return false;
}

void DocumentCommands::SetPathName(const std::string& path, bool addToRecent) {
  // Made absolute without folding "..": the system resolves it, links included.
  m_strPathName = path.empty() ? std::string() : AbsolutePathOf(path);
  if (addToRecent && !m_strPathName.empty()) m_recent.AddPath(m_strPathName);
  PathChanged();
}

std::string DocumentCommands::TitleBytes() const { return FileNameOf(m_strPathName); }

std::string DocumentCommands::DocumentTitle() const {
  return m_strPathName.empty() ? std::string("Untitled") : TitleBytes();
}

}  // namespace zefra
