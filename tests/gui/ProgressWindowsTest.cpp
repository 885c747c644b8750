/*
 * Tests the windows shown during an upgrade or a system probe: CUpgradeProgressWnd, the
 * CUpgradeProgressDlg that the engine drives it through, and CSystemConfigDlg used as the probing
 * notice. While each window exists it disables its owner frame, and the tests check that the frame
 * is enabled again when the window goes, whether it is destroyed, closed early or never created.
 * An owner that was disabled beforehand stays disabled. The Escape key and close requests leave
 * these windows shown.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include "FrameFixture.h"
#include "core/ProgressWindow.h"
#include "ui/SystemConfigDlg.h"
#include "ui/UpgradeProgressWnd.h"

namespace zefra::gui {
namespace {

using ProgressTest = test::FrameFixture;

// Sends a synchronous Escape key press, the key a dialog would take as a close request.
void PressEscape(QWidget* w) {
  QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

TEST_F(ProgressTest, WindowShowsTheTemplateTextsAndCannotBeClosedByThePerson) {
  CUpgradeProgressWnd wnd(QStringLiteral("Modem X Firmware Upgrade"));
  EXPECT_EQ(wnd.StatusText(), QStringLiteral("This is the status information line"));
  EXPECT_EQ(wnd.PercentText(), QStringLiteral(" 0 %"));
  EXPECT_EQ(wnd.WarningText(), QStringLiteral(" WARNING: Do not interrupt upgrade process!"));
  // No close button and no system menu, so the window offers no way to close it.
  EXPECT_FALSE(wnd.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(wnd.windowFlags() & Qt::WindowSystemMenuHint);
  ASSERT_TRUE(wnd.Create(frame.get()));
  EXPECT_TRUE(wnd.isVisible());
  PressEscape(&wnd);
  EXPECT_TRUE(wnd.isVisible());
  // close() is refused and the window stays shown.
  EXPECT_FALSE(wnd.close());
  EXPECT_TRUE(wnd.isVisible());
  // Create disables its owner frame.
  EXPECT_FALSE(frame->isEnabled());
}

TEST_F(ProgressTest, EngineProgressDrivesTheWindowAndReleasesTheFrameOnEveryPath) {
  doc().m_strProductName = "Modem X";
  {
    CUpgradeProgressDlg dlg(frame->UI(), doc().m_strProductName, 0);
    ASSERT_TRUE(dlg.Create());
    CUpgradeProgressWnd* wnd = frame->UI().ProgressWindow();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("Modem X Firmware Upgrade"));
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_TRUE(wnd->isEnabled());

    dlg.SetStatusText("Sending firmware fw.s37 to modem");
    dlg.SetBarRange(0, 100);
    dlg.SetBarPosition(99);
    // Position 99 advanced by 1 reaches 100 of 100, which shows "100%".
    dlg.AdvanceBar(1);
    EXPECT_EQ(wnd->PercentText(), QStringLiteral("100%"));
    // The label holds its widest text whole.
    auto* percent = wnd->findChild<QLabel*>(QStringLiteral("Control1004"));
    ASSERT_NE(percent, nullptr);
    EXPECT_GE(percent->contentsRect().width(),
              percent->fontMetrics().horizontalAdvance(percent->text()));
    EXPECT_EQ(wnd->Bar()->value(), 100);
    // A long wait says what it waits for on a line of its own, below the bar.
    dlg.SetWaitText("Waiting for the modem to finish programming, 42 s");
    EXPECT_EQ(wnd->WaitText(), QStringLiteral("Waiting for the modem to finish programming, 42 s"));
    EXPECT_EQ(wnd->StatusText(), QStringLiteral("Sending firmware fw.s37 to modem"));
    dlg.SetWaitText("");
    // Advancing past the top of the range, from 100 to 101, restarts the display at 1% rather than
    // sticking at 100%.
    dlg.AdvanceBar(1);
    EXPECT_EQ(wnd->PercentText(), QStringLiteral("1%"));
    EXPECT_EQ(wnd->StatusText(), QStringLiteral("Sending firmware fw.s37 to modem"));

    dlg.SetBarRange(0, 7000);
    dlg.SetBarPosition(0);
    // 70 of 7000 is 1%.
    dlg.AdvanceBar(70);
    EXPECT_EQ(wnd->PercentText(), QStringLiteral("1%"));
    EXPECT_EQ(wnd->Bar()->value(), 70);

    // A range of 200000 is kept exactly: 150000 of 200000 is 75%.
    dlg.SetBarRange(0, 200000);
    dlg.SetBarPosition(150000);
    EXPECT_EQ(wnd->Bar()->maximum(), 200000);
    EXPECT_EQ(wnd->Bar()->value(), 150000);
    EXPECT_EQ(wnd->PercentText(), QStringLiteral("75%"));
  }  // the return of the download
  // Destroying dlg removes the window and enables the frame again.
  EXPECT_EQ(frame->UI().ProgressWindow(), nullptr);
  EXPECT_TRUE(frame->isEnabled());

  // Closed early, then the object goes.
  {
    CUpgradeProgressDlg dlg(frame->UI(), doc().m_strProductName);
    ASSERT_TRUE(dlg.Create());
    // DestroyWindow enables the frame at once, and the later destruction of the object leaves it
    // enabled.
    dlg.DestroyWindow();
    EXPECT_TRUE(frame->isEnabled());
  }
  EXPECT_TRUE(frame->isEnabled());

  // Never created.
  { CUpgradeProgressDlg dlg(frame->UI(), doc().m_strProductName); }
  // A dialog that was never created does not touch the frame when it is destroyed.
  EXPECT_TRUE(frame->isEnabled());
}

TEST_F(ProgressTest, EmptyRangeShowsAFullBarNotABusyOne) {
  CUpgradeProgressDlg dlg(frame->UI(), doc().m_strProductName);
  ASSERT_TRUE(dlg.Create());
  // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so the window has
  // to substitute a real range and fill it.
  dlg.SetBarRange(0, 0);
  dlg.SetBarPosition(0);
  QProgressBar* bar = frame->UI().ProgressWindow()->Bar();
  EXPECT_LT(bar->minimum(), bar->maximum());
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(frame->UI().ProgressWindow()->PercentText(), QStringLiteral("100%"));
}

TEST_F(ProgressTest, OwnerDisabledBeforehandStaysDisabled) {
  frame->setEnabled(false);
  {
    CUpgradeProgressDlg dlg(frame->UI(), doc().m_strProductName);
    ASSERT_TRUE(dlg.Create());
  }
  // The frame was disabled before the dialog appeared, so it stays disabled after the dialog goes.
  EXPECT_FALSE(frame->isEnabled());
  frame->setEnabled(true);

  // Without a parent the main window is the owner.
  auto notice = std::make_unique<CSystemConfigDlg>();
  // Created with no parent, the notice takes the main window as owner and disables it until it is
  // destroyed.
  ASSERT_TRUE(notice->Create(nullptr));
  EXPECT_EQ(notice->Owner(), frame.get());
  EXPECT_FALSE(frame->isEnabled());
  notice.reset();
  EXPECT_TRUE(frame->isEnabled());
}

TEST_F(ProgressTest, ProbingNoticeDisablesTheFrameWhileItExists) {
  // ProbingNoticeCreate shows the notice and disables the frame until ProbingNoticeDestroy.
  ASSERT_TRUE(frame->UI().ProbingNoticeCreate());
  CSystemConfigDlg* notice = frame->UI().ProbingNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->windowTitle(), QStringLiteral("Getting System Configuration..."));
  EXPECT_EQ(notice->Text(),
            QStringLiteral("Reading system configuration information, Please Wait..."));
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(frame->isEnabled());
  // Escape does not close the notice.
  PressEscape(notice);
  EXPECT_TRUE(notice->isVisible());
  frame->UI().ProbingNoticeDestroy();
  // Destroying the notice clears the pointer and enables the frame again.
  EXPECT_EQ(frame->UI().ProbingNotice(), nullptr);
  EXPECT_TRUE(frame->isEnabled());
}

}  // namespace
}  // namespace zefra::gui
