/*
 * Wires the frame's commands. The constructor creates the upgrade commands and the close request,
 * and gives the engine's run its save and close hooks. Install then registers on the frame the
 * command handlers, the rule-driven update handlers, the run-upgrade handler, the progress-window
 * close, the close request and the modem chooser. These handlers hold references into this object
 * and the objects it owns, so the destructor takes back the hooks and handlers that reach them.
 */
#include "cmd/FrameCommands.h"

#include "app/CmdUI.h"
#include "run/CommandIds.h"
#include "app/MainFrame.h"
#include "cmd/CloseRequest.h"
#include "run/CommandRules.h"
#include "cmd/UpgradeCommands.h"
#include "dlg/AboutDlg.h"
#include "dlg/ConfigureCommands.h"
#include "run/ZefraEngine.h"

namespace zefra::gui {

// m_pUpgrade and m_pClose must exist before Install, which dereferences m_pUpgrade and installs a
// close handler that calls m_pClose.
CFrameCommands::CFrameCommands(CMainFrame& frame) : m_frame(frame) {
  ZefraEngine& engine = frame.Engine();
  DocumentCommands& documents = frame.Documents();
  m_pUpgrade = std::make_unique<CUpgradeCommands>(frame, engine, documents);
  m_pClose = std::make_unique<CCloseRequest>(frame, engine, documents);
  // The run's first hook saves settings through the document commands, which write them only in
  // builder mode; the second hook closes the frame.
  engine.Run().SetHooks(
      {[this] { m_frame.Documents().SaveSettingsIfBuilder(); }, [this] { m_frame.close(); }});
  Install();
}

// Clears each hook and handler that captures this object or its frame, so nothing calls into it
// after destruction.
CFrameCommands::~CFrameCommands() {
  m_frame.Engine().Run().SetHooks({});
  m_frame.SetRunUpgradeHandler(nullptr);
  m_frame.SetCloseHandler(nullptr);
  m_frame.UI().SetModemChooser(nullptr);
  m_frame.UI().SetProgressCloseHandler(nullptr);
}

void CFrameCommands::OnRunUpgrade() { m_frame.Engine().Run().OnRunUpgrade(); }

void CFrameCommands::OnAppAbout() {
  CAboutDlg about(&m_frame, m_frame.GetActiveDocument().m_strBrandName);
  about.exec();
}

void CFrameCommands::Install() {
  CMainFrame& f = m_frame;
  DocumentCommands& docs = f.Documents();
  CUpgradeCommands& upgrade = *m_pUpgrade;

  f.SetCommandHandler(ID_FILE_NEW, [&docs] { docs.OnFileNew(); });
  f.SetCommandHandler(ID_FILE_OPEN, [&docs] { docs.OnFileOpen(); });
  f.SetCommandHandler(ID_FILE_SAVE, [&docs] { docs.OnFileSave(); });
  f.SetCommandHandler(ID_FILE_SAVE_AS, [&docs] { docs.OnFileSaveAs(); });
  f.SetCommandHandler(ID_SELECT_UPGRADE_FILES, [&docs] { docs.OnSelectUpgradeFiles(); });
  f.SetCommandHandler(ID_INITIATE_UPGRADE, [&upgrade] { upgrade.OnInitiateUpgrade(); });
  f.SetCommandHandler(ID_DETECT_MODEMS, [&upgrade] { upgrade.OnDetectModems(); });
  f.SetCommandHandler(ID_APP_ABOUT, [this] { OnAppAbout(); });
  f.SetCommandHandler(ID_CONFIGURE_AUTO,
                      [&f] { OnConfigureAuto(&f, f.GetActiveDocument()); });
  f.SetCommandHandler(ID_CONFIGURE_MANUAL,
                      [&f] { OnConfigureManual(&f, f.GetActiveDocument()); });

  // Every command with a rule of its own; all but Upgrade and the file-type pane refresh the
  // status line after setting their state.
  for (int id : {ID_APP_ABOUT, ID_FILE_PRINT_SETUP, ID_FILE_NEW, ID_EXTRACT_FROM_OTHER_EXE,
                 ID_FILE_SAVE_AS, ID_BUILD_EXECUTABLE, ID_FILE_SAVE, ID_EXTRACT_SOURCE_FILES,
                 ID_CONFIGURE_AUTO, ID_CONFIGURE_MANUAL, ID_SELECT_UPGRADE_FILES, ID_DETECT_MODEMS,
                 ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_SAVE_UPGRADE_RESULTS, ID_EDIT_COPY}) {
    // RuleEnables's result is dereferenced, so each listed id must be one it has a rule for; the
    // flags are read from the active document and the app on every update.
    f.SetUpdateHandler(id, [&f, id](CCmdUI& cmdUI) {
      cmdUI.Enable(*RuleEnables(id, FlagsOf(f.GetActiveDocument(), f.App())));
      f.UI().UpdateStatusLine();
    });
  }
  // The same rule lookup as the loop above, but without refreshing the status line.
  f.SetUpdateHandler(ID_FILE_TYPE, [&f](CCmdUI& cmdUI) {
    cmdUI.Enable(*RuleEnables(ID_FILE_TYPE, FlagsOf(f.GetActiveDocument(), f.App())));
  });
  // File Open's update handler is also where an upgrade starts automatically, so it goes through
  // the upgrade commands and not the rule table.
  f.SetUpdateHandler(ID_FILE_OPEN, [&upgrade](CCmdUI& cmdUI) { upgrade.OnUpdateFileOpen(cmdUI); });
  f.SetUpdateHandler(ID_INITIATE_UPGRADE,
                     [&upgrade](CCmdUI& cmdUI) { upgrade.OnUpdateInitiateUpgrade(cmdUI); });

  f.SetRunUpgradeHandler([this] { OnRunUpgrade(); });
  // Closing the progress window of an upgrade is the program's close request, which asks
  // the abort question; an extraction cannot be stopped and goes on.
  f.UI().SetProgressCloseHandler([&f] {
    // The close is queued so that it runs from the event loop after the progress window's own
    // handler has returned.
    if (f.GetActiveDocument().m_bUpgradeInProgress)
      QMetaObject::invokeMethod(&f, "close", Qt::QueuedConnection);
  });
  f.SetCloseHandler([this] { return m_pClose->OnClose(); });
  // The caption argument is unused, because CAutoConfigDlg takes its title from the document while
  // an upgrade runs.
  f.UI().SetModemChooser([&f](const std::string& /*caption*/, const std::string& prompt,
                              const std::vector<std::string>& labels, std::string& chosen,
                              int& chosenIndex) {
    return ChooseModemWithDialog(&f, f.GetActiveDocument(), prompt, chosen, chosenIndex, labels);
  });
}

}  // namespace zefra::gui
