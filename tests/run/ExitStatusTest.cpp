/*
 * Checks WindowExitStatus against a table of program modes and last-run flags. In the upgrade
 * executable, or in automatic operation, a passed run gives 0, a person's abort gives 130, and a
 * failed run or no run at all gives 1. The builder in manual operation gives 0 whatever happened.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "package/ZefraDoc.h"
#include "run/ExitStatus.h"

namespace zefra {
namespace {

// One row of the table: the two AppState flags, the three outcome flags of the last run, and the
// status WindowExitStatus must return for them.
struct Case {
  const char* what;
  int upgradeExe, autoExit;
  int done, passed, userAborted;
  int status;
};

TEST(WindowExitStatus, TellsTheOutcomeOfTheLastRun) {
  const Case cases[] = {
      {"upgrade executable, upgrade successful", 1, 1, 1, 1, 0, 0},
      {"upgrade executable, upgrade failed", 1, 1, 1, 0, 0, 1},
      {"upgrade executable, aborted by the person", 1, 1, 1, 0, 1, 130},
      {"upgrade executable, aborted otherwise (modem choice cancelled)", 1, 1, 1, 0, 0, 1},
      {"upgrade executable, no run (no modem, damaged package)", 1, 1, 0, 0, 0, 1},
      {"upgrade executable with /m, closed before any run", 1, 0, 0, 0, 0, 1},
      {"upgrade executable with /m, its run passed", 1, 0, 1, 1, 0, 0},
      {"builder, settings file in automatic operation, failed", 0, 1, 1, 0, 0, 1},
      {"builder, settings file in automatic operation, passed", 0, 1, 1, 1, 0, 0},
      {"builder in manual operation, a tried upgrade failed", 0, 0, 1, 0, 0, 0},
      {"builder with nothing to work on", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Names the row in any failure, since all rows share one loop.
    SCOPED_TRACE(c.what);
    AppState app;
    app.m_bUpgradeExe = c.upgradeExe;
    app.m_bAutoExit = c.autoExit;
    CZefraDoc doc;
    doc.m_bUpgradeDone = c.done;
    doc.m_bUpgradePassed = c.passed;
    doc.m_bUserAborted = c.userAborted;
    EXPECT_EQ(WindowExitStatus(doc, app), c.status);
  }
}

}  // namespace
}  // namespace zefra
