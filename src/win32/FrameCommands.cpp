#include "FrameCommands.h"

#include "AboutDialog.h"
#include "ConfigureDialogs.h"
#include "MainFrame.h"
#include "ResultsOutput.h"
#include "core/Platform.h"
#include "log/ResultsOutput.h"
#include "package/ExtractSources.h"
#include "package/FileNames.h"
#include "package/NamedImages.h"
#include "run/CommandIds.h"
#include "run/CommandRules.h"
#include "run/DocumentCommands.h"

namespace zefra::win32 {

namespace {

InitiateHooks InitiateHooksOf(MainFrame& frame) {
  auto clearLog = [&frame] { frame.View().ClearLog(); };
  auto postRun = [&frame] { frame.PostRunUpgrade(); };
  if (!frame.App().m_bUpgradeExe) return frame.Documents().InitiateHooksWith(clearLog, postRun);
  // Upgrade mode has no document commands: the images are those the package holds under the
  // names its settings give (this window has no dialog to choose others), and settings are
  // never saved.
  return {clearLog, postRun,
          [&frame] {
            if (!TakeNamedImages(frame.Doc()))
              StandardMessage(frame.UI(), "Could not create firmware select dialog box");
          },
          [&frame] { frame.Doc().m_bSettingsChanged = 0; }, nullptr};
}

}  // namespace

FrameCommands::FrameCommands(MainFrame& frame)
    : m_frame(frame), m_upgrade(frame.Engine(), m_bRunPosted, InitiateHooksOf(frame)) {
  frame.Engine().Run().SetHooks(
      {// The choice is written into the settings file in builder mode only.
       [this] { m_frame.Documents().SaveSettingsIfBuilder(); },
       // After the run has unwound: the close request, which asks nothing now.
       [this] { PostMessageW(m_frame.Handle(), WM_CLOSE, 0, 0); }});
  Install();
  if (!frame.App().m_bUpgradeExe) InstallBuilder();
}

FrameCommands::~FrameCommands() {
  m_frame.Engine().Run().SetHooks({});
  m_frame.SetRunUpgradeHandler(nullptr);
  m_frame.SetCloseHandler(nullptr);
  m_frame.UI().SetProgressCloseHandler(nullptr);
}

void FrameCommands::Install() {
  MainFrame& f = m_frame;
  const HWND owner = f.Handle();
  CZefraDoc& doc = f.Doc();
  Win32FrontEnd& ui = f.UI();

  f.SetCommandHandler(ID_INITIATE_UPGRADE,
                      [this] { m_upgrade.OnInitiateUpgrade(m_frame.DocumentTitle()); });
  f.SetCommandHandler(ID_DETECT_MODEMS, [this] { m_upgrade.OnDetectModems(); });
  f.SetCommandHandler(ID_SAVE_UPGRADE_RESULTS, [this] { OnSaveResults(); });
  f.SetCommandHandler(ID_EXTRACT_SOURCE_FILES,
                      [&f] { OnExtractSourceFiles(f.Doc(), f.App(), f.UI()); });
  f.SetCommandHandler(ID_EDIT_COPY, [owner, &doc, &ui] { OnEditCopy(owner, doc, ui); });
  f.SetCommandHandler(ID_FILE_PRINT, [owner, &doc, &ui] { OnFilePrint(owner, doc, ui); });
  f.SetCommandHandler(ID_FILE_PRINT_SETUP, [owner] { OnFilePrintSetup(owner); });
  f.SetCommandHandler(ID_APP_ABOUT, [owner, &doc, &ui] { OnAppAbout(owner, doc, ui); });
  f.SetCommandHandler(ID_CONFIGURE_AUTO, [owner, &doc, &ui] { OnConfigureAuto(owner, doc, ui); });
  f.SetCommandHandler(ID_CONFIGURE_MANUAL,
                      [owner, &doc, &ui] { OnConfigureManual(owner, doc, ui); });

  // Every command with a rule of its own; all but Upgrade and the file-type pane refresh the
  // status line after setting their state.
  for (int id : {ID_APP_ABOUT, ID_FILE_PRINT_SETUP, ID_FILE_NEW, ID_EXTRACT_FROM_OTHER_EXE,
                 ID_FILE_SAVE_AS, ID_BUILD_EXECUTABLE, ID_FILE_SAVE, ID_EXTRACT_SOURCE_FILES,
                 ID_CONFIGURE_AUTO, ID_CONFIGURE_MANUAL, ID_SELECT_UPGRADE_FILES, ID_DETECT_MODEMS,
                 ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_SAVE_UPGRADE_RESULTS, ID_EDIT_COPY}) {
    f.SetUpdateHandler(id, [&f, id](CommandState& state) {
      state.enabled = *RuleEnables(id, FlagsOf(f.Doc(), f.App()));
      f.UI().UpdateStatusLine();
    });
  }
  f.SetUpdateHandler(ID_FILE_TYPE, [&f](CommandState& state) {
    state.enabled = *RuleEnables(ID_FILE_TYPE, FlagsOf(f.Doc(), f.App()));
  });
  f.SetUpdateHandler(ID_FILE_OPEN, [this](CommandState& state) {
    state.enabled = m_upgrade.OnUpdateFileOpen(m_frame.DocumentTitle());
  });
  f.SetUpdateHandler(ID_INITIATE_UPGRADE, [this](CommandState& state) {
    state.enabled = m_upgrade.OnUpdateInitiateUpgrade(false);
  });

  f.SetRunUpgradeHandler([&f] { f.Engine().Run().OnRunUpgrade(); });
  // Closing the progress window of an upgrade is the program's close request, which asks
  // the abort question; an extraction cannot be stopped and goes on.
  f.UI().SetProgressCloseHandler([&f] {
    if (f.Doc().m_bUpgradeInProgress) PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
  });
  f.SetCloseHandler([this] { return OnClose(); });
}

void FrameCommands::InstallBuilder() {
  MainFrame& f = m_frame;
  DocumentCommands& documents = f.Documents();
  f.SetCommandHandler(ID_FILE_NEW, [&documents] { documents.OnFileNew(); });
  f.SetCommandHandler(ID_FILE_OPEN, [&documents] { documents.OnFileOpen(); });
  f.SetCommandHandler(ID_FILE_SAVE, [&documents] { documents.OnFileSave(); });
  f.SetCommandHandler(ID_FILE_SAVE_AS, [&documents] { documents.OnFileSaveAs(); });
  f.SetCommandHandler(ID_SELECT_UPGRADE_FILES, [&documents] { documents.OnSelectUpgradeFiles(); });
  // The running zefra.exe is the program part: the upgrade executable is a Windows program.
  f.SetCommandHandler(ID_BUILD_EXECUTABLE,
                      [&documents] { documents.OnBuildExecutable(platform::RunningProgramPath()); });
  f.SetCommandHandler(ID_EXTRACT_FROM_OTHER_EXE,
                      [&documents] { documents.OnExtractFromOtherExe(); });
  for (int i = 0; i < kRecentFileCount; ++i) {
    f.SetCommandHandler(ID_FILE_MRU_FILE1 + i, [&documents, i] { documents.OnFileMruFile(i); });
    // Opening another document in the middle of an upgrade would pull the settings from under
    // the running protocol.
    f.SetUpdateHandler(ID_FILE_MRU_FILE1 + i, [&f, i](CommandState& state) {
      state.enabled = i < static_cast<int>(f.RecentFiles().Paths().size()) &&
                      !f.Doc().m_bUpgradeInProgress;
    });
  }
  f.SetDropHandler([&documents](const std::vector<std::string>& paths) {
    documents.OnDropFiles(paths, false);
  });
}

void FrameCommands::OnSaveResults() {
  CZefraDoc& doc = m_frame.Doc();
  doc.m_szExeBaseName = FileTitleOf(m_frame.DocumentTitle());
  // Never over the running program or the file its package is read from.
  std::vector<std::string> programFiles = {platform::RunningProgramPath()};
  if (!m_frame.App().m_strProgramFile.empty())
    programFiles.push_back(m_frame.App().m_strProgramFile);
  zefra::OnSaveResults(doc, m_frame.UI(), programFiles);
}

bool FrameCommands::OnClose() {
  CZefraDoc& doc = m_frame.Doc();
  const AppState& app = m_frame.App();
  UpgradeRun& run = m_frame.Engine().Run();
  if (app.m_bUpgradeExe) doc.m_bSettingsChanged = 0;
  doc.m_bSaveFailed = 0;
  if (doc.m_bUpgradeInProgress) {
    // The question stays open while the image goes on.
    run.AskAbortQuestion();
    return false;
  }
  m_frame.Documents().OfferSave("Save current Zefra settings?");
  const char* question =
      doc.m_bSaveFailed ? "Zefra Settings not saved, Exit Zefra?" : "Exit Zefra?";
  if (!run.m_bExitRequested && !app.m_bAutoExit &&
      m_frame.UI().MessageBox(question, "Exit Program", MsgButtons::YesNo, MsgIcon::Question) !=
          MsgAnswer::Yes)
    return false;
  run.ReleasePortAndLine();
  return true;
}

}  // namespace zefra::win32
