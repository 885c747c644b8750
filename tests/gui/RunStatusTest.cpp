#include <gtest/gtest.h>

#include <QStatusTipEvent>

#include "StartedApp.h"
#include "run/CommandIds.h"
#include "app/ZefraStatusBar.h"

namespace zefra::gui::test {
namespace {

// Notes what the status line said while each box was up.
class StatusAtBoxes : public ScriptedMessageBoxes {
 public:
  explicit StatusAtBoxes(CMainFrame& frame) : m_frame(frame) {}
  MsgAnswer Answer(const MessageBoxRequest& box) override {
    statusAtBox.push_back(m_frame.StatusBar()->PaneText(ID_SEPARATOR).toStdString());
    return ScriptedMessageBoxes::Answer(box);
  }
  std::vector<std::string> statusAtBox;

 private:
  CMainFrame& m_frame;
};

using RunStatusTest = StartedAppTest;

// The status line tells the run's real state at every step: a run declined at "Verify Modem
// Upgrade" or ended by cancelling the modem choice programmed nothing, and leaves "Ready".
TEST_F(RunStatusTest, ADeclinedOrCancelledRunLeavesReady) {
  for (bool declined : {true, false}) {
    SCOPED_TRACE(declined ? "declined" : "modem choice cancelled");
    CMainFrame& frame = Start(true, {settingsPath, "/m"});
    CZefraDoc& doc = frame.GetActiveDocument();
    doc.m_bDetectRequested = 0;
    doc.m_bModemsDetected = 1;
    doc.m_nPortCount = 1;
    doc.m_anPortActive[0] = 1;
    doc.m_astrLineNames[0] = "Korvo Veloma on COM1";
    frame.OnCommand(ID_INITIATE_UPGRADE);
    frame.UI().UpdateStatusLine();
    EXPECT_EQ(frame.StatusBar()->PaneText(ID_SEPARATOR).toStdString(),
              "Firmware upgrade in progress.......");

    StatusAtBoxes boxesNow(frame);
    ModalScript script;  // the modem choice, if it comes, is cancelled
    if (declined) boxesNow.answers = {MsgAnswer::No};
    frame.Engine().Run().OnRunUpgrade();

    ASSERT_FALSE(boxesNow.boxes.empty());
    if (!declined) {
      EXPECT_EQ(boxesNow.boxes.back().text, "Program Aborted");
      EXPECT_EQ(boxesNow.statusAtBox.back(), "Ready");  // while the outcome box is up
    }
    EXPECT_EQ(frame.StatusBar()->PaneText(ID_SEPARATOR).toStdString(), "Ready");
    app().DestroyMainFrame();
  }
}

// A toolbar button under the mouse tells its tip in the status line, but not over a run's
// status, which the person is watching.
TEST_F(RunStatusTest, AButtonTipDoesNotReplaceTheRunsStatus) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  CZefraDoc& doc = frame.GetActiveDocument();
  for (int running : {0, 1}) {
    doc.m_bUpgradeInProgress = running;
    frame.UI().UpdateStatusLine();
    const QString before = frame.StatusBar()->PaneText(ID_SEPARATOR);
    QStatusTipEvent tip(QStringLiteral("Print upgrade results"));
    QCoreApplication::sendEvent(&frame, &tip);
    EXPECT_EQ(frame.StatusBar()->currentMessage(),
              running ? QString() : QStringLiteral("Print upgrade results"))
        << running;
    EXPECT_EQ(frame.StatusBar()->PaneText(ID_SEPARATOR), before);
    frame.StatusBar()->clearMessage();
  }
  doc.m_bUpgradeInProgress = 0;
}

}  // namespace
}  // namespace zefra::gui::test
