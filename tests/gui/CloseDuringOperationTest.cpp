#include <gtest/gtest.h>

#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "ModemSimulator.h"
#include "StartedApp.h"
#include "run/CommandIds.h"
#include "ui/SystemConfigDlg.h"

namespace zefra::gui::test {
namespace {

// A close request that reaches the window while the probing or the progress window holds it
// disabled is remembered and carried out once the operation has ended: no question over the
// probing or progress window, and the window never goes away while the work goes on.
class CloseDuringOperationTest : public StartedAppTest {
 protected:
  // Sends the window manager's close request the first time `busy` holds while the program
  // dispatches events (a zero-time timer runs inside every pump of the operation).
  void CloseWhen(CMainFrame& frame, std::function<bool()> busy) {
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [this, &frame, busy] {
      if (!busy()) return;
      closer.stop();
      frameEnabledAtClose = frame.isEnabled();
      frame.windowHandle()->close();
      visibleAfterClose = frame.isVisible();
    });
    closer.start();
  }
  QTimer closer;
  bool frameEnabledAtClose = true;
  bool visibleAfterClose = false;
};

TEST_F(CloseDuringOperationTest, CloseWhileProbingIsCarriedOutAfterTheProbe) {
  sim::ModemOptions silent;
  silent.faults.silent = true;
  sim::ModemSimulator simulator;
  std::string error;
  ASSERT_TRUE(simulator.Start({silent}, &error)) << error;
  setenv("ZEFRA_PORTS", simulator.PortsList().c_str(), 1);

  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  CloseWhen(frame, [&frame] { return frame.UI().ProbingNotice() != nullptr; });
  QString noticeAfterClose;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!closer.isActive() && noticeAfterClose.isEmpty() && frame.UI().ProbingNotice())
      noticeAfterClose = frame.UI().ProbingNotice()->Text();
  });
  ASSERT_TRUE(RunUntilClosed(frame)) << ::testing::PrintToString(boxes.Texts());

  EXPECT_FALSE(frameEnabledAtClose);
  EXPECT_TRUE(visibleAfterClose) << "the window stays while the ports are probed";
  // The request is acknowledged at once, and the probe ends with the port it is on: the
  // exit question is the only one, without a "No modems found" first.
  EXPECT_EQ(noticeAfterClose.toStdString(),
            "Zefra will close when the probe of the current port has ended...");
  EXPECT_TRUE(boxes.textsOverLockingWindow.empty())
      << ::testing::PrintToString(boxes.textsOverLockingWindow);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Exit Zefra?"}));
}

TEST_F(CloseDuringOperationTest, CloseWhileExtractingIsCarriedOutAfterTheExtraction) {
  zefra::test::PackagePieces pieces;
  pieces.firmware = Image(3000);
  pieces.withModule = false;
  const std::string other = dir.Write("other.exe", zefra::test::PackageBytes(pieces));

  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  frame.GetActiveDocument().m_bDetectRequested = 0;
  files.answers = {other, dir.File("out.s37")};
  CloseWhen(frame, [&frame] { return frame.UI().ProgressWindow() != nullptr; });
  frame.OnCommand(ID_EXTRACT_FROM_OTHER_EXE);
  EXPECT_TRUE(frame.isVisible()) << "the window stays while the files are written";
  ASSERT_TRUE(RunUntilClosed(frame)) << ::testing::PrintToString(boxes.Texts());

  EXPECT_FALSE(frameEnabledAtClose);
  EXPECT_TRUE(boxes.textsOverLockingWindow.empty())
      << ::testing::PrintToString(boxes.textsOverLockingWindow);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"File Extraction Completed", "Exit Zefra?"}));
  EXPECT_EQ(zefra::test::TempDir::Read(dir.File("out.s37")), pieces.firmware);
}

}  // namespace
}  // namespace zefra::gui::test
