/*
 * Exercises the upgrade progress dialog against a scripted front end that records the caption, bar
 * range, position, status and each percentage text it is sent. Each test creates the dialog, sets
 * a range and then moves the bar with SetBarPosition or AdvanceBar, both of which return the
 * previous position. The percentage follows a truncating rule that wraps above 100, while the bar
 * itself is clamped to its range. The tests also fix the order of event pumping and bar moves, and
 * check that the window is destroyed exactly once on every path, including when creation fails.
 */
#include <gtest/gtest.h>

#include "core/ProgressWindow.h"
#include "fakes/ScriptedFrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

class ProgressWindowTest : public ::testing::Test {
 protected:
  ProgressWindowTest() { doc.m_strProductName = "Modem X"; }
  CZefraDoc doc;
  test::FakeClock clock;
  // Declared after doc and clock because the front end is built from both, and members are
  // initialised in declaration order.
  test::ScriptedFrontEnd ui{doc, clock};
};

TEST_F(ProgressWindowTest, CaptionIsProductNameAndTheCaptionString) {
  {
    // Passing 0 as the caption id still reports 103, and the later call with an explicit 103
    // builds the caption the same way.
    CUpgradeProgressDlg dlg(ui, doc.m_strProductName, 0);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(ui.progressCaption, "Modem X Firmware Upgrade");
    EXPECT_EQ(dlg.CaptionId(), 103u);
  }
  doc.m_strProductName.clear();
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName, 103);
  ASSERT_TRUE(dlg.Create());
  // An empty product name keeps the leading space, so the caption is the name followed by "
  // Firmware Upgrade".
  EXPECT_EQ(ui.progressCaption, " Firmware Upgrade");
}

TEST_F(ProgressWindowTest, CreateGivesTheBarItsRangeAndLowerBound) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(ui.progressLower, 0);
  EXPECT_EQ(ui.progressUpper, 100);
  EXPECT_EQ(ui.progressPos, 0);
  // Create keeps its own " 0 %" text but sends no percentage to the front end until the bar first
  // moves.
  EXPECT_EQ(dlg.Step(), 10);
  EXPECT_EQ(dlg.PercentShown(), " 0 %");
  EXPECT_TRUE(ui.progressPercentTexts.empty());
}

TEST_F(ProgressWindowTest, AdvancingPastTheTopWrapsThePercentageButNotTheBar) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  dlg.SetBarRange(0, 100);
  // The return is the old position; the new text is (99-0)*100/(100-0) = 99.
  EXPECT_EQ(dlg.SetBarPosition(99), 0);
  EXPECT_EQ(ui.progressPercent, "99%");

  EXPECT_EQ(dlg.AdvanceBar(1), 99);
  EXPECT_EQ(ui.progressPercent, "100%");
  EXPECT_EQ(ui.progressPos, 100);

  // The requested 101 gives 101*100/100 = 101, which wraps to 1%, while the bar is clamped at 100.
  EXPECT_EQ(dlg.AdvanceBar(1), 100);  // 101 requested; the bar stays at its top
  EXPECT_EQ(ui.progressPercent, "1%");
  EXPECT_EQ(ui.progressPos, 100);
  EXPECT_EQ(dlg.AdvanceBar(1), 100);
  EXPECT_EQ(ui.progressPercent, "1%");
}

// The result 70*100/7000 = 1 shows that a loader-sized range is not rounded up.
TEST_F(ProgressWindowTest, LoaderSizedRangeShowsOnePercentAfterSeventyBytes) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  dlg.SetBarRange(0, 7000);
  dlg.SetBarStep(1);
  dlg.SetBarPosition(0);
  EXPECT_EQ(dlg.AdvanceBar(70), 0);
  EXPECT_EQ(ui.progressPercent, "1%");
  EXPECT_EQ(ui.progressPos, 70);
}

TEST_F(ProgressWindowTest, SamePercentageTwiceSetsTheTextOnce) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  dlg.SetBarRange(0, 1000);
  dlg.SetBarPosition(0);
  for (int i = 0; i < 25; ++i) dlg.AdvanceBar(1);  // 0.1% .. 2.5%
  // Twenty-five steps of 1 in 0..1000 truncate to 0, 1 and 2 percent, and each value is sent only
  // when it changes.
  EXPECT_EQ(ui.progressPercentTexts, (std::vector<std::string>{"0%", "1%", "2%"}));
  EXPECT_EQ(ui.progressPos, 25);
}

TEST_F(ProgressWindowTest, EmptyRangeShowsCompleteWithoutFailing) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  // With an empty range the text is 100%, and the later advance is clamped to 0, so no second text
  // is sent.
  dlg.SetBarRange(0, 0);
  dlg.SetBarPosition(0);
  EXPECT_EQ(ui.progressPercent, "100%");
  dlg.AdvanceBar(5);
  EXPECT_EQ(ui.progressPos, 0);
  EXPECT_EQ(ui.progressPercentTexts.size(), 1u);
}

TEST_F(ProgressWindowTest, RangesBeyondSixteenBitsKeepFullPositions) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  // The upper bound is passed through unreduced; 170000*100/200000 gives 85%.
  dlg.SetBarRange(0, 200000);
  EXPECT_EQ(ui.progressUpper, 200000);
  dlg.SetBarPosition(0);
  EXPECT_EQ(dlg.AdvanceBar(100000), 0);
  EXPECT_EQ(dlg.AdvanceBar(70000), 100000);
  EXPECT_EQ(ui.progressPos, 170000);
  EXPECT_EQ(ui.progressPercent, "85%");
}

// A value above 100 wraps modulo 100, while exactly 100 stays 100%; a position below the range
// gives a negative result.
TEST(ProgressPercentText, FollowsTheTruncatingModuloRule) {
  struct Case {
    int64_t pos;
    int lower, upper;
    const char* text;
  } cases[] = {
      {0, 0, 100, "0%"},
      {100, 0, 100, "100%"},
      {150, 0, 100, "50%"},
      {200, 0, 100, "0%"},
      {69, 0, 7000, "0%"},
      {70, 0, 7000, "1%"},
      {6999, 0, 7000, "99%"},
      {7000, 0, 7000, "100%"},
      {150, 100, 200, "50%"},
      {63, 100, 200, "-37%"},             // below the range: signed arithmetic
      {29999999, 0, 30000000, "99%"},     // the product needs more than 32 bits
      {30000000, 0, 30000000, "100%"},
      {5, 7, 7, "100%"},                  // empty range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CUpgradeProgressDlg::PercentText(c.pos, c.lower, c.upper), c.text)
        << c.pos << " in " << c.lower << ".." << c.upper;
  }
}

// After a failed Create every setter returns 0 and stores nothing, and no pump or destroy reaches
// the front end.
TEST_F(ProgressWindowTest, DoesNothingWithoutAWindow) {
  ui.progressCreateFails = true;
  {
    CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
    EXPECT_FALSE(dlg.Create());
    EXPECT_FALSE(dlg.IsCreated());
    dlg.SetStatusText("Sending");
    dlg.SetBarRange(0, 10);
    EXPECT_EQ(dlg.SetBarStep(1), 0);
    EXPECT_EQ(dlg.SetBarPosition(5), 0);
    EXPECT_EQ(dlg.AdvanceBar(1), 0);
    EXPECT_EQ(dlg.Upper(), 100);  // nothing stored either
  }
  EXPECT_TRUE(ui.progressStatuses.empty());
  EXPECT_TRUE(ui.progressPercentTexts.empty());
  EXPECT_EQ(ui.pumps, 0);
  EXPECT_EQ(ui.progressDestroys, 0);
}

// Setting the range and status does not pump; each bar move pumps first, so the handler still sees
// the old position.
TEST_F(ProgressWindowTest, EveryBarMoveDispatchesPendingEventsFirst) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  dlg.SetStatusText("Sending firmware");
  dlg.SetBarRange(0, 10);
  EXPECT_EQ(ui.pumps, 0);
  int posSeenInPump = -1;
  ui.onPump = [&] { posSeenInPump = ui.progressPos; };
  dlg.SetBarPosition(3);
  EXPECT_EQ(posSeenInPump, 0);  // pumped before the move
  dlg.AdvanceBar(2);
  EXPECT_EQ(posSeenInPump, 3);
  EXPECT_EQ(ui.pumps, 2);
  EXPECT_EQ(ui.progressStatus, "Sending firmware");
}

// The window closes once in three cases: at destruction, after an explicit DestroyWindow, and when
// a pump handler closes it in the middle of a move.
TEST_F(ProgressWindowTest, WindowGoesAwayOnEveryPathExactlyOnce) {
  {
    CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(ui.progressOpen);
  }
  EXPECT_FALSE(ui.progressOpen);
  EXPECT_EQ(ui.progressDestroys, 1);

  {
    CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
    ASSERT_TRUE(dlg.Create());
    dlg.DestroyWindow();  // early close, as the extraction does
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_EQ(dlg.SetBarPosition(4), 0);
  }
  EXPECT_EQ(ui.progressDestroys, 2);

  // A handler run by the pump may close the window under the bar update.
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  ui.onPump = [&] { dlg.DestroyWindow(); };
  // Closed during the pump, the move returns 0 and sends no percentage text.
  EXPECT_EQ(dlg.AdvanceBar(1), 0);
  EXPECT_EQ(ui.progressDestroys, 3);
  EXPECT_TRUE(ui.progressPercentTexts.empty());
}

// The new range 0..50 clamps the position 80 to 50; a negative advance then moves it to 40, which
// is 40*100/50 = 80%.
TEST_F(ProgressWindowTest, NewRangeKeepsTheBarInside) {
  CUpgradeProgressDlg dlg(ui, doc.m_strProductName);
  ASSERT_TRUE(dlg.Create());
  dlg.SetBarPosition(80);
  dlg.SetBarRange(0, 50);
  EXPECT_EQ(ui.progressPos, 50);
  EXPECT_EQ(dlg.AdvanceBar(-10), 50);
  EXPECT_EQ(ui.progressPos, 40);
  EXPECT_EQ(ui.progressPercent, "80%");
}

}  // namespace
}  // namespace zefra
