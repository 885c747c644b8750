/*
 * Turns the document's last run into the process exit status, checking the mode first, then
 * success, then a person's abort.
 */
#include "run/ExitStatus.h"

#include "core/AppState.h"
#include "package/ZefraDoc.h"

namespace zefra {

int WindowExitStatus(const CZefraDoc& doc, const AppState& app) {
  if (!app.m_bUpgradeExe && !app.m_bAutoExit) return kExitOk;
  if (doc.m_bUpgradeDone && doc.m_bUpgradePassed) return kExitOk;
  if (doc.m_bUpgradeDone && doc.m_bUserAborted) return kExitInterrupted;
  return kExitFailed;
}

}  // namespace zefra
