#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "FrameFixture.h"
#include "ScriptedMessageBoxes.h"
#include "core/FileDialog.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ZspBytes.h"
#include "ui/SystemConfigDlg.h"

namespace zefra::gui {
namespace {

// A frame over fake machine interfaces.
class EngineInFrameTest : public ::testing::Test {
 protected:
  EngineInFrameTest() : frame(app, recent, clock, ports, telephony) {
    EXPECT_EQ(frame.OnCreate(), 0);
    frame.show();
    CZefraView::PumpWaitingMessages();
  }
  CZefraDoc& doc() { return frame.GetActiveDocument(); }

  AppState app;
  CRecentFileList recent{4};
  zefra::test::FakeClock clock;
  zefra::test::FakeSerialPortFactory ports{clock};
  zefra::test::FakeTelephony telephony;
  CMainFrame frame;
  test::ScriptedMessageBoxes boxes;
};

TEST_F(EngineInFrameTest, EngineWorksOnTheFramesDocumentFlagsAndFrontEnd) {
  EngineContext& ctx = frame.Engine().Context();
  EXPECT_EQ(&ctx.doc, &frame.GetActiveDocument());
  EXPECT_EQ(&ctx.app, &frame.App());
  EXPECT_EQ(&ctx.ui, static_cast<FrontEnd*>(&frame.UI()));
  EXPECT_EQ(&ctx.clock, static_cast<Clock*>(&clock));
}

TEST_F(EngineInFrameTest, ProbingShowsTheNoticeOverADisabledFrameAndReportsNoModems) {
  doc().m_nModemFamily = kFamilyCalvent;  // racks are always probed
  doc().m_bDetectRequested = 1;
  bool noticeSeen = false, frameDisabledMeanwhile = false;
  // Answered while the probe runs: the notice is up and the frame is disabled.
  QTimer::singleShot(0, [&] {
    noticeSeen = frame.UI().ProbingNotice() != nullptr;
    frameDisabledMeanwhile = !frame.isEnabled();
  });
  frame.Engine().DetectModems();
  EXPECT_TRUE(noticeSeen);
  EXPECT_TRUE(frameDisabledMeanwhile);
  EXPECT_EQ(frame.UI().ProbingNotice(), nullptr);
  EXPECT_TRUE(frame.isEnabled());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "No modems found on system, Check power and cables");
  EXPECT_EQ(boxes.boxes[0].caption, "Zefra");
  EXPECT_EQ(frame.App().m_bDiscoveryDone, 1);
  EXPECT_EQ(ports.opened.size(), 65u);
  EXPECT_EQ(doc().m_bModemsDetected, 0);
}

// The probing notice's Cancel stops the probe after the port it is on; what a stopped probe
// did not find is not reported as "No modems found".
TEST_F(EngineInFrameTest, CancelInTheProbingNoticeStopsTheProbe) {
  doc().m_nModemFamily = kFamilyCalvent;
  doc().m_bDetectRequested = 1;
  ports.Add("COM1");  // opens, but no modem answers: the probe waits there
  bool clicked = false;
  QTimer tick;  // the person clicks Cancel while COM1 is probed; the fake time goes on
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    CSystemConfigDlg* notice = frame.UI().ProbingNotice();
    if (notice && !clicked && !ports.opened.empty()) {
      auto* cancel = notice->findChild<QPushButton*>(QStringLiteral("2"));
      ASSERT_NE(cancel, nullptr);
      cancel->click();
      clicked = true;
    }
    clock.Advance(250);
  });
  tick.start();
  const uint32_t start = clock.GetTickCount();
  frame.Engine().DetectModems();
  EXPECT_TRUE(clicked);
  // Every port is probed at once: the probe went on if the port's own time-outs (2 s and
  // more) were waited out.
  EXPECT_LT(clock.GetTickCount() - start, 1000u) << "the probe went on";
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(doc().m_bModemsDetected, 0);
  EXPECT_EQ(doc().m_bDetectRequested, 0);
  EXPECT_TRUE(frame.isEnabled());
}

// The automatic start follows detection by itself: nobody moves the mouse or presses a key.
// The modem is found on a telephony line, so no window comes or goes on the way.
TEST_F(EngineInFrameTest, AutomaticStartFollowsDetectionWithoutInput) {
  zefra::test::TempDir dir;
  zefra::test::ZspValues v;
  v.number = {{"m_nModemFamily", kFamilyVeloma}};
  v.text = {{"m_strProductName", "Veloma"}, {"m_strFirmwareFile", "fw.s37"}};
  const std::string settings = dir.Write("veloma.zsp", zefra::test::ZspBytes(7, v));
  telephony.devices = {zefra::test::FakeTelephony::Line("Korvo Veloma USB", "COM1")};
  frame.App().m_bAutoStart = frame.App().m_bAutoExit = 1;
  ASSERT_TRUE(frame.OpenDocumentFile(QString::fromStdString(settings)));
  boxes.answers = {MsgAnswer::No};  // "Begin ... upgrade?": the run ends and the window closes

  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!frame.isVisible()) loop.quit();
  });
  check.start(10);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();

  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.App().m_bDiscoveryDone, 1);
  EXPECT_EQ(frame.App().m_bAutoStart, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Verify Modem Upgrade");
}

// Runs the event loop until `done` holds or `limitMs` have passed.
void RunEventsUntil(const std::function<bool()>& done, int limitMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(10);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Holds back a widget's paint events while it lives.
class PaintBlocker : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
};

// A window shown at start-up is drawn before the program first goes idle: the detection that
// the idle refresh runs (with its probing notice over the window) waits for that.
TEST(FirstPaintTest, DetectionWaitsForTheWindowsFirstPaint) {
  AppState app;
  CRecentFileList recent{4};
  zefra::test::FakeClock clock;
  zefra::test::FakeSerialPortFactory ports{clock};
  zefra::test::FakeTelephony telephony;
  test::ScriptedMessageBoxes boxes;
  CMainFrame frame(app, recent, clock, ports, telephony);
  ASSERT_EQ(frame.OnCreate(), 0);
  CZefraDoc& doc = frame.GetActiveDocument();
  doc.m_nModemFamily = kFamilyCalvent;  // racks are always probed
  doc.m_bSettingsLoaded = 1;
  doc.m_bDetectRequested = 1;

  auto blocker = std::make_unique<PaintBlocker>();
  frame.installEventFilter(blocker.get());
  frame.show();
  RunEventsUntil([&] { return !ports.opened.empty(); }, 300);
  EXPECT_TRUE(ports.opened.empty());
  EXPECT_EQ(frame.App().m_bDiscoveryDone, 0);

  blocker.reset();
  frame.update();
  RunEventsUntil([&] { return frame.App().m_bDiscoveryDone != 0; }, 20000);
  EXPECT_EQ(frame.App().m_bDiscoveryDone, 1);
  EXPECT_EQ(ports.opened.size(), 65u);
}

// Runs `act` on the file dialog once it is up.
void OnFileDialog(std::function<void(QFileDialog&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

TEST_F(EngineInFrameTest, FileDialogFollowsTheRequestAndGivesAnAbsolutePath) {
  zefra::test::TempDir dir;
  FileDialogRequest request;
  request.title = "Build Executable";
  request.defaultExtension = "exe";
  request.initialName = "upgrade";
  request.directory = dir.path();
  request.filter = "Executable (*.exe) | *.exe | All Files (*.*) | *.* ||";
  QString title, suffix;
  QStringList filters;
  OnFileDialog([&](QFileDialog& d) {
    title = d.windowTitle();
    suffix = d.defaultSuffix();
    filters = d.nameFilters();
    d.selectFile(QStringLiteral("built"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  std::string path;
  EXPECT_EQ(frame.UI().ChooseFile(request, path), FileDialogResult::Chosen);
  EXPECT_EQ(title, QStringLiteral("Build Executable"));
  EXPECT_EQ(suffix, QStringLiteral("exe"));
  EXPECT_EQ(filters, (QStringList{QStringLiteral("Executable (*.exe) (*.exe)"),
                                  QStringLiteral("All Files (*.*) (*.*)")}));
  EXPECT_EQ(path, dir.File("built.exe"));

  OnFileDialog([](QFileDialog& d) { QMetaObject::invokeMethod(&d, "reject"); });
  EXPECT_EQ(frame.UI().ChooseFile(request, path), FileDialogResult::Cancelled);
}

}  // namespace
}  // namespace zefra::gui
