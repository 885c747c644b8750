#include "run/UpgradeCommands.h"

#include "core/AppState.h"
#include "core/FrontEnd.h"
#include "package/FileNames.h"
#include "package/ZefraDoc.h"
#include "run/CommandIds.h"
#include "run/CommandRules.h"
#include "run/ZefraEngine.h"

namespace zefra {

void UpgradeCommands::OnInitiateUpgrade(const std::string& documentTitle) {
  EngineContext& ctx = m_engine.Context();
  CZefraDoc& doc = ctx.doc;
  doc.m_bAbortRequested = 0;
  doc.m_bUpgradeInProgress = 1;
  // The default name of the results file: the title without its extension.
  doc.m_szExeBaseName = FileTitleOf(documentTitle);
  if (ctx.app.m_bUpgradeExe) doc.m_bSettingsChanged = 0;
  if (m_hooks.ClearLog) m_hooks.ClearLog();

  if (!doc.m_bFilesSelected) {
    if (m_hooks.SelectUpgradeFiles) m_hooks.SelectUpgradeFiles();
    if (!doc.m_bFilesSelected) {
      // The initiation is withdrawn; the abort flag keeps Upgrade disabled.
      doc.m_bAbortRequested = 1;
      doc.m_bUpgradeInProgress = 0;
      return;
    }
    if (m_hooks.SaveSettingsIfBuilder) m_hooks.SaveSettingsIfBuilder();
  }
  if (m_hooks.OfferSave) m_hooks.OfferSave("Save current Zefra settings?");
  if (doc.m_bSaveFailed &&
      ctx.ui.MessageBox("Error saving Zefra settings", "Initiate Upgrade", MsgButtons::OkCancel,
                        MsgIcon::Question) == MsgAnswer::Cancel) {
    doc.m_bUpgradeInProgress = 0;
    return;
  }
  // The probe the person stopped before a modem answered runs again for an upgrade the
  // person started; the automatic start does not probe again what the person stopped.
  if (doc.m_bProbeStopped && !doc.m_bModemsDetected && ctx.app.m_bCommandsEnabled) {
    doc.m_bDetectRequested = 1;
    m_engine.DetectModems();
  }
  m_bRunPosted = 0;
}

bool UpgradeCommands::OnUpdateInitiateUpgrade(bool previewActive) {
  EngineContext& ctx = m_engine.Context();
  CZefraDoc& doc = ctx.doc;
  if (!doc.m_bSettingsLoaded || doc.m_bUpgradeInProgress || doc.m_bAbortRequested) {
    if (!m_bRunPosted && doc.m_bUpgradeInProgress) {
      if (m_hooks.PostRunUpgrade) m_hooks.PostRunUpgrade();
      m_bRunPosted = 1;
    }
    return false;
  }
  if (previewActive) return false;
  // The detection a newly read or written record asks for.
  const bool enabled = ctx.app.m_bCommandsEnabled != 0;
  m_engine.DetectModems();
  return enabled;
}

bool UpgradeCommands::OnUpdateFileOpen(const std::string& documentTitle) {
  EngineContext& ctx = m_engine.Context();
  if (ctx.app.m_bAutoStart && ctx.app.m_bDiscoveryDone) {
    ctx.app.m_bAutoStart = 0;
    OnInitiateUpgrade(documentTitle);
    ctx.ui.UpdateStatusLine();
    return false;
  }
  const bool enabled = *RuleEnables(ID_FILE_OPEN, FlagsOf(ctx.doc, ctx.app));
  ctx.ui.UpdateStatusLine();
  return enabled;
}

void UpgradeCommands::OnDetectModems() {
  CZefraDoc& doc = m_engine.Context().doc;
  doc.m_bModemsDetected = 0;
  doc.m_bDetectRequested = 1;
}

}  // namespace zefra
