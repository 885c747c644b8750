#include "log/StatusLine.h"

#include "core/RunState.h"

namespace zefra {

const char* const kStatusReady = "Ready";
const char* const kStatusInProgress = "Firmware upgrade in progress.......";
const char* const kStatusPassed = "Firmware upgrade PASSED......";
const char* const kStatusFailed = "Firmware upgrade FAILED......";

std::string ChooseStatusText(const RunState& run) {
  // Later rules win: a finished run outranks one still marked in progress.
  std::string text;
  if (!run.m_bModemsDetected && !run.m_bUpgradeDone && !run.m_bUpgradeInProgress)
    text = kStatusReady;
  if (run.m_bUpgradeInProgress) text = kStatusInProgress;
  if (run.m_bUpgradeDone) text = run.m_bUpgradePassed ? kStatusPassed : kStatusFailed;
  return text;
}

bool IsTroubleLine(const std::string& line) {
  return line.find("unsuccessful") != std::string::npos ||
         line.find("fail") != std::string::npos || line.find("ERROR") != std::string::npos;
}

}  // namespace zefra
