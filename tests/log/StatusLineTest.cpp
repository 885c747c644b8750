#include <gtest/gtest.h>

#include "core/RunState.h"
#include "log/StatusLine.h"

namespace zefra {
namespace {

TEST(StatusLine, ChoosesTheTextFromTheRunState) {
  struct Case {
    int detected, inProgress, done, passed, aborted, userAborted;
    const char* text;  // "" keeps the previous text
  } cases[] = {
      {0, 0, 0, 0, 0, 0, "Ready"},
      {0, 0, 0, 1, 0, 0, "Ready"},
      {1, 0, 0, 0, 0, 0, "Ready"},  // modems found, no run yet, or a run declined
      {0, 1, 0, 0, 0, 0, "Firmware upgrade in progress......."},
      {1, 1, 0, 0, 0, 0, "Firmware upgrade in progress......."},
      {0, 0, 1, 1, 0, 0, "Firmware upgrade PASSED......"},
      {1, 0, 1, 0, 0, 0, "Firmware upgrade FAILED......"},
      {1, 1, 1, 1, 0, 0, "Firmware upgrade PASSED......"},  // the outcome box is up
      {0, 1, 1, 0, 0, 0, "Firmware upgrade FAILED......"},
      {1, 1, 1, 0, 1, 0, "Ready"},  // modem choice cancelled: the outcome box is up
      {1, 0, 1, 0, 1, 0, "Ready"},  // ... and afterwards
      {1, 0, 0, 0, 0, 1, ""},       // the person's abort: its text stays while the run ends
      {1, 1, 1, 0, 1, 1, ""},
  };
  for (const auto& c : cases) {
    RunState run;
    run.m_bModemsDetected = c.detected;
    run.m_bUpgradeInProgress = c.inProgress;
    run.m_bUpgradeDone = c.done;
    run.m_bUpgradePassed = c.passed;
    run.m_bUpgradeAborted = c.aborted;
    run.m_bUserAborted = c.userAborted;
    EXPECT_EQ(ChooseStatusText(run), c.text) << c.detected << c.inProgress << c.done << c.passed
                                             << c.aborted << c.userAborted;
  }
}

TEST(StatusLine, TroubleWordsAreCaseSensitive) {
  struct Case {
    const char* line;
    bool red;
  } cases[] = {
      {"Loader module download unsuccessful", true},
      {"Modem reported failure", true},
      {"ERROR", true},
      {"Received ERROR from modem", true},
      {"Error writing to port", false},
      {"FAIL", false},
      {"Unsuccessful", false},
      {"Firmware upgrade PASSED", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTroubleLine(c.line), c.red) << c.line;
}

}  // namespace
}  // namespace zefra
