#include "log/StatusLine.h"

#include "core/RunState.h"

namespace zefra {

const char* const kStatusReady = "Ready";
const char* const kStatusInProgress = "Firmware upgrade in progress.......";
const char* const kStatusPassed = "Firmware upgrade PASSED......";
const char* const kStatusFailed = "Firmware upgrade FAILED......";

std::string ChooseStatusText(const RunState& run) {
  // A finished run outranks one still marked in progress: its outcome box is up.
  if (run.m_bUpgradeDone && !run.m_bUpgradeAborted)
    return run.m_bUpgradePassed ? kStatusPassed : kStatusFailed;
  // The person's abort keeps its own text while the run unwinds and the window closes.
  if (run.m_bUserAborted) return std::string();
  if (run.m_bUpgradeInProgress && !run.m_bUpgradeDone) return kStatusInProgress;
  // Nothing runs, and an aborted or declined run programmed nothing.
  return kStatusReady;
}

bool IsTroubleLine(const std::string& line) {
  return line.find("unsuccessful") != std::string::npos ||
         line.find("fail") != std::string::npos || line.find("ERROR") != std::string::npos;
}

}  // namespace zefra
