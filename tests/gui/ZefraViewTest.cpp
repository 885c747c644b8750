/*
 * Checks the log view inside a real frame: its starting layout from the screen, the move from a
 * fixed page into scroll mode when an appended line would enter the bottom margin, the view's
 * reaction to a log wrap, which lines a paint covers, red drawing of trouble lines, the capped
 * logical height, clearing, keyboard scrolling and the status pane text taken from the document's
 * run flags. Tests feed the view through AppendLogLine and Qt events, then call
 * PumpWaitingMessages so queued resizes and paints finish before the checks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "FrameFixture.h"
#include "run/CommandIds.h"
#include "log/ResultsLog.h"

namespace zefra::gui {
namespace {

using ViewTest = test::FrameFixture;

void AppendLines(CZefraView& view, int count, const std::string& prefix = "line ") {
  for (int i = 0; i < count; ++i) view.AppendLogLine(prefix + std::to_string(i));
}

// Even without a frame or window, the document already has positive line height and character
// width.
TEST(ZefraViewAlone, StartsWithTenMarginLinesInNoScrollMode) {
  CZefraDoc doc;
  CZefraView view(doc);
  EXPECT_EQ(view.m_nMarginLines, 10);
  EXPECT_FALSE(view.IsScrollMode());
  EXPECT_GT(doc.m_nLineHeight, 0);
  EXPECT_GT(doc.m_nCharWidth, 0);
}

TEST_F(ViewTest, InitialLayoutComesFromTheScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  // On a 1920×1080 screen the logical size starts at 3840×8640 while the page is one screen wide.
  EXPECT_EQ(view->m_sizeInitial, QSize(2 * screen.width(), 8 * screen.height()));
  EXPECT_EQ(view->m_sizeTotal, view->m_sizeInitial);
  EXPECT_EQ(view->m_sizePage.width(), screen.width());
  EXPECT_EQ(view->m_sizeLine, QSize(doc().m_nCharWidth, doc().m_nLineHeight));
  // Shown, so resized once before any jump.
  EXPECT_EQ(view->m_nMarginLines, 8);
  EXPECT_EQ(view->m_sizePage.height(), view->viewport()->height());
  EXPECT_FALSE(view->IsScrollMode());
}

TEST_F(ViewTest, FirstPageJumpComesWhenTheNextLineWouldEnterTheMargin) {
  const int h = doc().m_nLineHeight;
  const int pageHeight = view->m_sizePage.height();
  int expectedJump = 0;
  while (expectedJump * h <= pageHeight - 8 * h) ++expectedJump;

  for (int k = 0; k < expectedJump; ++k) {
    view->AppendLogLine("line " + std::to_string(k));
    ASSERT_EQ(view->m_bHasJumped, 0) << "early jump at line " << k;
  }
  EXPECT_FALSE(view->IsScrollMode());
  view->AppendLogLine("the line that jumps");
  EXPECT_EQ(view->m_bHasJumped, 1);
  EXPECT_TRUE(view->IsScrollMode());
  EXPECT_EQ(doc().m_bScrolling, 1);
  // The new page starts at the index of the line that jumped, and that page holds no lines yet.
  EXPECT_EQ(doc().m_nPageTopLine, expectedJump);
  EXPECT_EQ(doc().m_nLinesOnPage, 0);
  const int vmax = view->verticalScrollBar()->maximum();
  // The scroll target is clamped to the scroll bar's maximum, which can be less than n*h.
  EXPECT_EQ(view->ScrollPosition(), QPoint(0, std::min(expectedJump * h, vmax)));

  // The scroll bars took room from the window: after the first jump a resize leaves two lines.
  CZefraView::PumpWaitingMessages();
  // After the first jump, the resize from the scroll bars appearing drops the margin to two lines,
  // and later resizes keep two.
  EXPECT_EQ(view->m_nMarginLines, 2);
  frame->resize(frame->width() - 10, frame->height() - 40);
  CZefraView::PumpWaitingMessages();
  EXPECT_EQ(view->m_nMarginLines, 2);
  EXPECT_EQ(view->m_sizePage.height(), view->viewport()->height());
}

TEST_F(ViewTest, ResizeBeforeTheFirstJumpKeepsEightLines) {
  AppendLines(*view, 3);
  frame->resize(frame->width() + 20, frame->height() + 30);
  CZefraView::PumpWaitingMessages();
  EXPECT_EQ(view->m_nMarginLines, 8);
  EXPECT_EQ(view->m_bHasJumped, 0);
}

// A pass is kLogPassLines lines, filling slots 0 to 1636. The next line puts the marker in slot 0
// and itself in slot 1, and slots from 2 up keep the old pass.
TEST_F(ViewTest, WrapsAtThe1638thLineBehindTheMarkerAndJumpsToIt) {
  AppendLines(*view, kLogPassLines);
  EXPECT_EQ(doc().m_astrLog[1636], "line 1636");
  EXPECT_EQ(doc().m_bWrapped, 0);

  view->AppendLogLine("first of the second pass");
  EXPECT_EQ(doc().m_astrLog[0], "----Wrapped----Wrapped----Wrapped----");
  EXPECT_EQ(doc().m_astrLog[1], "first of the second pass");
  EXPECT_EQ(doc().m_astrLog[2], "line 2");
  EXPECT_EQ(doc().m_nLineCount, 2);
  EXPECT_EQ(doc().m_nPageTopLine, 1);
  // The storage raises the force-jump flag on a wrap, as ResultsLogTest shows. Here it is already
  // 0, so the view has used it to scroll one line down to slot 1.
  EXPECT_EQ(doc().m_bForcePageJump, 0);
  EXPECT_EQ(view->ScrollPosition().y(), doc().m_nLineHeight);

  // A full repaint shows the marker, the new pass and the rest of the previous one.
  view->m_bRedrawAll = 1;
  // With m_bRedrawAll set, slots 0 to 1637 are all listed, so the old pass under the new lines is
  // drawn as well.
  const std::vector<int> lines = view->LinesToPaint();
  ASSERT_EQ(lines.size(), 1638u);
  EXPECT_EQ(lines.front(), 0);
  EXPECT_EQ(lines.back(), 1637);
}

TEST_F(ViewTest, AppendingPaintsOnlyTheNewLine) {
  AppendLines(*view, 3);
  CZefraView::PumpWaitingMessages();
  view->AppendLogLine("fourth");
  // After this paint the single-line flag is cleared again.
  EXPECT_EQ(view->LastPaintedLines(), std::vector<int>{3});
  EXPECT_EQ(view->m_bDrawLastLineOnly, 0);

  // A focus change repaints everything.
  QFocusEvent focus(QEvent::FocusIn);
  QCoreApplication::sendEvent(view, &focus);
  CZefraView::PumpWaitingMessages();
  EXPECT_EQ(view->LastPaintedLines(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ViewTest, SingleLinePaintOfAnEmptyLogDrawsSlotZero) {
  // With no lines at all, the single-line paint still chooses slot 0, both when asked directly and
  // when the first line's band is actually painted.
  view->m_bDrawLastLineOnly = 1;
  EXPECT_EQ(view->LinesToPaint(), std::vector<int>{0});
  view->viewport()->update(QRect(0, 0, 20, doc().m_nLineHeight));
  CZefraView::PumpWaitingMessages();
  EXPECT_EQ(view->LastPaintedLines(), std::vector<int>{0});
}

// Red pixels in the band of line i.
bool HasRed(const QImage& image, int top, int height) {
  // Scans every column of the rows top to top+height-1, stopping at the image's last row. A pixel
  // counts as red when its red channel is above 200 and green and blue are below 90.
  for (int y = top; y < top + height && y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 90 && c.blue() < 90) return true;
    }
  return false;
}

bool HasDark(const QImage& image, int top, int height) {
  for (int y = top; y < top + height && y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as dark when all three channels are below 90, so red text (red above 200)
      // never counts as dark.
      if (c.red() < 90 && c.green() < 90 && c.blue() < 90) return true;
    }
  return false;
}

TEST_F(ViewTest, TroubleLinesArePaintedRed) {
  const char* lines[] = {"Modem reported failure", "Error writing to port", "Received ERROR",
                         "Upgrade unsuccessful", "FAIL", "All good"};
  const bool red[] = {true, false, true, true, false, false};
  for (const char* l : lines) view->AppendLogLine(l);
  const QImage image = view->viewport()->grab().toImage();
  const int h = doc().m_nLineHeight;
  const qreal dpr = image.devicePixelRatio();
  for (int i = 0; i < 6; ++i) {
    const int top = static_cast<int>(i * h * dpr);
    const int height = static_cast<int>(h * dpr);
    EXPECT_EQ(HasRed(image, top, height), red[i]) << lines[i];
    EXPECT_EQ(HasDark(image, top, height), !red[i]) << lines[i];
  }
}

TEST_F(ViewTest, LogicalHeightStopsDoublingAt32767) {
  // The line height is fixed at 16 in both the document and the view, so the doubling steps do not
  // depend on the font.
  doc().m_nLineHeight = 16;
  view->m_sizeLine.setHeight(16);
  const int initial = view->m_sizeTotal.height();
  std::vector<int> heights{initial};
  for (int i = 0; i < kLogPassLines; ++i) {
    view->AppendLogLine("x");
    if (view->m_sizeTotal.height() != heights.back()) heights.push_back(view->m_sizeTotal.height());
  }
  for (size_t i = 1; i < heights.size(); ++i)
    EXPECT_EQ(heights[i], std::min(2 * heights[i - 1], 32767));
  EXPECT_EQ(heights.back(), 32767);
  // The scroll range is the capped height minus one viewport.
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 32767 - view->viewport()->height());
}

TEST_F(ViewTest, ClearLogReturnsToTheInitialNoScrollView) {
  AppendLines(*view, 120);
  ASSERT_TRUE(view->IsScrollMode());
  view->ClearLog();
  EXPECT_FALSE(view->IsScrollMode());
  // ClearLog also empties slots that earlier appends had filled.
  EXPECT_EQ(view->m_sizeTotal, view->m_sizeInitial);
  EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
  EXPECT_EQ(doc().m_nLineCount, 0);
  EXPECT_EQ(doc().m_nPageTopLine, 0);
  EXPECT_EQ(doc().m_bScrolling, 0);
  EXPECT_TRUE(doc().m_astrLog[0].empty());
  EXPECT_TRUE(doc().m_astrLog[119].empty());
}

TEST_F(ViewTest, KeysScrollTheLog) {
  AppendLines(*view, 200);
  ASSERT_TRUE(view->IsScrollMode());
  // Keys go straight to the view as events. The 200 lines put it into scroll mode, with room to
  // move.
  auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
  };
  QScrollBar* v = view->verticalScrollBar();
  QScrollBar* hz = view->horizontalScrollBar();
  press(Qt::Key_Home);
  EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
  press(Qt::Key_Down);
  EXPECT_EQ(v->value(), doc().m_nLineHeight);
  press(Qt::Key_PageDown);
  // Down moves one line height, PageDown one page height, Up one line back, Right one character
  // width, and Home and End go to the corners.
  EXPECT_EQ(v->value(), doc().m_nLineHeight + view->m_sizePage.height());
  press(Qt::Key_Up);
  EXPECT_EQ(v->value(), view->m_sizePage.height());
  press(Qt::Key_Right);
  EXPECT_EQ(hz->value(), doc().m_nCharWidth);
  press(Qt::Key_End);
  EXPECT_EQ(view->ScrollPosition(), QPoint(hz->maximum(), v->maximum()));
  press(Qt::Key_PageUp);
  EXPECT_EQ(v->value(), v->maximum() - view->m_sizePage.height());
}

TEST_F(ViewTest, StatusLineFollowsTheRunState) {
  struct Case {
    int detected, inProgress, done, passed;
    const char* shown;
  } cases[] = {
      {0, 0, 0, 0, "Ready"},
      {0, 1, 0, 0, "Firmware upgrade in progress......."},
      {1, 0, 1, 1, "Firmware upgrade PASSED......"},
      {1, 0, 0, 0, "Ready"},  // detected, no run under way or finished
      {1, 0, 1, 0, "Firmware upgrade FAILED......"},
  };
  for (const auto& c : cases) {
    doc().m_bModemsDetected = c.detected;
    doc().m_bUpgradeInProgress = c.inProgress;
    doc().m_bUpgradeDone = c.done;
    doc().m_bUpgradePassed = c.passed;
    view->UpdateStatusLine();
    EXPECT_EQ(status().PaneText(ID_SEPARATOR).toStdString(), c.shown);
  }
}

TEST_F(ViewTest, StatusTextBlanksTheFileTypePaneOnlyOutsideARun) {
  status().SetPaneText(ID_FILE_TYPE, QStringLiteral("FILETYPE"));
  doc().m_bUpgradeInProgress = 1;
  view->ShowStatusText("during");
  EXPECT_EQ(status().PaneText(ID_SEPARATOR), QStringLiteral("during"));
  EXPECT_EQ(status().PaneText(ID_FILE_TYPE), QStringLiteral("FILETYPE"));

  doc().m_bUpgradeInProgress = 0;
  // Family 7 matches no family constant, so the file-type pane keeps its old text even outside a
  // run.
  doc().m_nModemFamily = 7;  // not a family
  view->ShowStatusText("odd family");
  EXPECT_EQ(status().PaneText(ID_FILE_TYPE), QStringLiteral("FILETYPE"));

  doc().m_nModemFamily = kFamilyPramond;
  view->ShowStatusText("after");
  EXPECT_EQ(status().PaneText(ID_SEPARATOR), QStringLiteral("after"));
  // Outside a run and for a known family, the pane is set to blanks, which is not the same as an
  // empty string.
  EXPECT_TRUE(status().PaneText(ID_FILE_TYPE).trimmed().isEmpty());
  EXPECT_FALSE(status().PaneText(ID_FILE_TYPE).isEmpty());
}

TEST_F(ViewTest, ViewEventsShowTheProgressStatusDuringARun) {
  status().SetPaneText(ID_SEPARATOR, QStringLiteral("Ready"));
  QFocusEvent focus(QEvent::FocusIn);
  QCoreApplication::sendEvent(view, &focus);
  EXPECT_EQ(status().PaneText(ID_SEPARATOR), QStringLiteral("Ready"));

  doc().m_bUpgradeInProgress = 1;
  // During a run, a focus event rewrites the pane with the progress text. Without a run it left
  // "Ready" alone.
  QCoreApplication::sendEvent(view, &focus);
  EXPECT_EQ(status().PaneText(ID_SEPARATOR).toStdString(), "Firmware upgrade in progress.......");

  status().SetPaneText(ID_SEPARATOR, QStringLiteral("x"));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // A key press restores the progress text too, replacing whatever the pane held.
  QCoreApplication::sendEvent(view, &key);
  EXPECT_EQ(status().PaneText(ID_SEPARATOR).toStdString(), "Firmware upgrade in progress.......");
}

}  // namespace
}  // namespace zefra::gui
