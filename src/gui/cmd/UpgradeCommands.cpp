#include "cmd/UpgradeCommands.h"

#include <QFile>

#include "app/CmdUI.h"
#include "run/CommandIds.h"
#include "app/MainFrame.h"
#include "run/CommandRules.h"
#include "cmd/DocumentCommands.h"
#include "log/ZefraView.h"
#include "package/FileNames.h"
#include "run/ZefraEngine.h"
#include "ui/MessageBoxes.h"

namespace zefra::gui {

void CUpgradeCommands::OnInitiateUpgrade() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  CZefraView& view = *m_frame.GetActiveView();
  doc.m_bAbortRequested = 0;
  doc.m_bUpgradeInProgress = 1;

  // The default name of the results file: the title without its extension.
  doc.m_szExeBaseName = FileTitleOf(m_frame.PathBytes().empty()
                                        ? m_frame.DocumentTitle().toStdString()
                                        : m_frame.TitleBytes());
  if (m_frame.App().m_bUpgradeExe) doc.m_bSettingsChanged = 0;
  view.ClearLog();

  if (!doc.m_bFilesSelected) {
    m_documents.OnSelectUpgradeFiles();
    if (!doc.m_bFilesSelected) {
      // The initiation is withdrawn; the abort flag keeps Upgrade disabled.
      doc.m_bAbortRequested = 1;
      doc.m_bUpgradeInProgress = 0;
      return;
    }
    m_documents.SaveSettingsIfBuilder();
  }
  m_documents.OfferSave("Save current Zefra settings?");
  if (doc.m_bSaveFailed &&
      ShowMessageBox(&m_frame, "Error saving Zefra settings", "Initiate Upgrade",
                     MsgButtons::OkCancel, MsgIcon::Question) == MsgAnswer::Cancel) {
    doc.m_bUpgradeInProgress = 0;
    return;
  }
  view.m_bRunPosted = 0;
}

void CUpgradeCommands::OnUpdateInitiateUpgrade(CCmdUI& cmdUI) {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  CZefraView& view = *m_frame.GetActiveView();
  if (!doc.m_bSettingsLoaded || doc.m_bUpgradeInProgress || doc.m_bAbortRequested) {
    cmdUI.Enable(false);
    if (!view.m_bRunPosted && doc.m_bUpgradeInProgress) {
      m_frame.PostRunUpgrade();
      view.m_bRunPosted = 1;
    }
    return;
  }
  // Nothing starts from the main window while the print preview is shown.
  if (doc.m_bPreviewActive) {
    cmdUI.Enable(false);
    return;
  }
  cmdUI.Enable(m_frame.App().m_bCommandsEnabled != 0);
  // The detection a newly read or written record asks for.
  m_engine.DetectModems();
}

void CUpgradeCommands::OnUpdateFileOpen(CCmdUI& cmdUI) {
  AppState& app = m_frame.App();
  if (app.m_bAutoStart && app.m_bDiscoveryDone) {
    cmdUI.Enable(false);
    app.m_bAutoStart = 0;
    OnInitiateUpgrade();
    m_frame.UI().UpdateStatusLine();
    return;
  }
  cmdUI.Enable(*RuleEnables(ID_FILE_OPEN, FlagsOf(m_frame.GetActiveDocument(), app)));
  m_frame.UI().UpdateStatusLine();
}

void CUpgradeCommands::OnDetectModems() {
  CZefraDoc& doc = m_frame.GetActiveDocument();
  doc.m_bModemsDetected = 0;
  doc.m_bDetectRequested = 1;
}

}  // namespace zefra::gui
