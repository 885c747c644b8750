// The results view's paging, wrap and status line, without painting.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "FrameBars.h"
#include "ResultsView.h"
#include "UnderWine.h"
#include "WinText.h"
#include "log/ResultsLog.h"
#include "log/StatusLine.h"
#include "package/ZefraDoc.h"

namespace zefra::win32 {
namespace {

constexpr int kLineHeight = 16;

// A view of 16-pixel lines, 10 lines tall, as after the first layout.
struct ViewFixture : ::testing::Test {
  ViewFixture() {
    doc.m_nLineHeight = kLineHeight;
    doc.m_nCharWidth = 7;
    view.OnInitialUpdate();
    view.OnSize(640, 10 * kLineHeight);
  }
  void Append(int n) {
    for (int i = 0; i < n; ++i) view.AppendLogLine("line " + std::to_string(i));
  }
  CZefraDoc doc;
  ResultsView view{doc};
};

TEST_F(ViewFixture, JumpsAPageWhenTheNextLineFallsIntoTheMargin) {
  // Margin 8 of 10 lines before the first jump: the third line still fits, the fourth jumps.
  Append(3);
  EXPECT_FALSE(view.HasJumped());
  EXPECT_FALSE(view.ScrollMode());
  EXPECT_EQ(view.ScrollPosition().y, 0);
  Append(1);
  EXPECT_TRUE(view.HasJumped());
  EXPECT_TRUE(view.ScrollMode());
  EXPECT_EQ(doc.m_bScrolling, 1);
  EXPECT_EQ(doc.m_nPageTopLine, 3);
  EXPECT_EQ(view.ScrollPosition().y, 3 * kLineHeight);  // the new line is the top line
  EXPECT_EQ(doc.m_nLinesOnPage, 0);
  // After the first jump a resize keeps 2 lines free, before it 8.
  EXPECT_EQ(view.MarginLines(), 8);
  view.OnSize(640, 10 * kLineHeight);
  EXPECT_EQ(view.MarginLines(), 2);
}

TEST_F(ViewFixture, WrapPutsTheMarkerFirstAndTheNewLineOnTop) {
  Append(kLogPassLines);
  EXPECT_EQ(doc.m_astrLog[kLogPassLines - 1], "line " + std::to_string(kLogPassLines - 1));
  view.AppendLogLine("after the wrap");
  EXPECT_EQ(doc.m_astrLog[0], kLogWrapMarker);
  EXPECT_EQ(doc.m_astrLog[1], "after the wrap");
  EXPECT_EQ(doc.m_nLineCount, 2);
  EXPECT_EQ(doc.m_bWrapped, 1);
  EXPECT_EQ(doc.m_nPageTopLine, 1);
  EXPECT_EQ(view.ScrollPosition().y, kLineHeight);
}

TEST_F(ViewFixture, GrowsDoublingUpToTheLogicalLimit) {
  const LONG initial = view.TotalSize().cy;
  if (2 * initial > 0x7FFF) GTEST_SKIP() << "a screen this tall starts at the limit";
  // Enough lines to reach the bottom margin of the whole logical height at least once.
  const int lines = static_cast<int>(initial / kLineHeight);
  Append(std::min(lines, kLogPassLines));
  EXPECT_GT(view.TotalSize().cy, std::min<LONG>(initial, 0x7FFF - 1));
  EXPECT_LE(view.TotalSize().cy, 0x7FFF);
  // The newest line stays reachable by scrolling.
  EXPECT_GE(view.TotalSize().cy, doc.m_nLineCount * kLineHeight);
}

TEST_F(ViewFixture, ClearLogReturnsToTheInitialNoScrollView) {
  Append(40);
  ASSERT_TRUE(view.ScrollMode());
  view.ClearLog();
  EXPECT_FALSE(view.ScrollMode());
  EXPECT_EQ(view.ScrollPosition().y, 0);
  EXPECT_EQ(doc.m_nLineCount, 0);
  EXPECT_EQ(doc.m_bScrolling, 0);
  EXPECT_EQ(doc.m_astrLog[0], "");
}

TEST_F(ViewFixture, KeysScrollByLineAndPageInsideTheRange) {
  Append(40);
  const LONG top = view.ScrollPosition().y;
  ASSERT_GT(top, 0);
  EXPECT_TRUE(view.OnKeyDown(VK_UP));
  EXPECT_EQ(view.ScrollPosition().y, top - kLineHeight);
  EXPECT_TRUE(view.OnKeyDown(VK_PRIOR));
  EXPECT_EQ(view.ScrollPosition().y, std::max<LONG>(0, top - kLineHeight - view.PageSize().cy));
  EXPECT_TRUE(view.OnKeyDown(VK_HOME));
  EXPECT_EQ(view.ScrollPosition().y, 0);
  EXPECT_EQ(view.ScrollPosition().x, 0);
  EXPECT_TRUE(view.OnKeyDown(VK_END));
  EXPECT_EQ(view.ScrollPosition().y, view.TotalSize().cy - 10 * kLineHeight);
  EXPECT_TRUE(view.OnKeyDown(VK_RIGHT));
  EXPECT_TRUE(view.OnKeyDown(VK_DOWN));  // already at the bottom: stays
  EXPECT_EQ(view.ScrollPosition().y, view.TotalSize().cy - 10 * kLineHeight);
  EXPECT_FALSE(view.OnKeyDown('A'));
}

// The status bar on a hidden window of its own.
struct StatusFixture : ViewFixture {
  StatusFixture() {
    parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    bar.Create(parent);
    view.SetStatusBar(&bar);
  }
  ~StatusFixture() override { DestroyWindow(parent); }
  std::wstring Message() const { return bar.PaneText(StatusBar::kMessagePane); }
  HWND parent = nullptr;
  StatusBar bar;
};

TEST_F(StatusFixture, ScrollKeyResizeAndFocusTellAnUpgradeInProgress) {
  SKIP_WITHOUT_DISPLAY();
  ASSERT_NE(bar.Handle(), nullptr);
  EXPECT_EQ(Message(), L"Ready");
  view.OnKeyDown(VK_NEXT);
  EXPECT_EQ(Message(), L"Ready");  // nothing runs: the pane keeps its text

  const std::wstring inProgress = Latin1Text(kStatusInProgress);
  doc.m_bUpgradeInProgress = 1;
  const struct {
    const char* event;
    void (*run)(ResultsView&);
  } events[] = {
      {"key", [](ResultsView& v) { v.OnKeyDown(VK_NEXT); }},
      {"other key", [](ResultsView& v) { v.OnKeyDown('A'); }},
      {"resize", [](ResultsView& v) { v.OnSize(300, 100); }},
      {"focus", [](ResultsView& v) { v.OnSetFocus(); }},
      {"scroll bar", [](ResultsView& v) { v.OnVScroll(SB_LINEDOWN); }},
      {"horizontal scroll bar", [](ResultsView& v) { v.OnHScroll(SB_LINERIGHT); }},
  };
  for (const auto& e : events) {
    bar.SetPaneText(StatusBar::kMessagePane, L"Ready");
    e.run(view);
    EXPECT_EQ(Message(), inProgress) << e.event;
  }
}

TEST_F(StatusFixture, FileTypePaneKeepsItsTextWhileDisabled) {
  SKIP_WITHOUT_DISPLAY();
  EXPECT_EQ(bar.PaneText(StatusBar::kFileTypePane), L"FILETYPE");
  bar.SetPaneEnabled(StatusBar::kFileTypePane, false);
  EXPECT_EQ(bar.PaneText(StatusBar::kFileTypePane), L"");
  bar.SetPaneEnabled(StatusBar::kFileTypePane, true);
  EXPECT_EQ(bar.PaneText(StatusBar::kFileTypePane), L"FILETYPE");
  // A status text outside a run blanks it, as the original pane did.
  doc.m_nModemFamily = kFamilyVeloma;
  view.ShowStatusText("Firmware upgrade PASSED......");
  EXPECT_EQ(Message(), L"Firmware upgrade PASSED......");
  EXPECT_EQ(bar.PaneText(StatusBar::kFileTypePane), L"        ");
}

}  // namespace
}  // namespace zefra::win32
