// The pace of the line-by-line transfer, on a clock that counts microseconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProtocolFixture.h"
#include "core/AppState.h"
#include "core/ProgressWindow.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "package/ZefraDoc.h"
#include "protocols/ImageFile.h"
#include "protocols/LineTransfer.h"
#include "serial/PortMap.h"
#include "serial/PosixSerialPortFactory.h"

namespace zefra::test {
namespace {

class MicroClock : public Clock {
 public:
  uint32_t GetTickCount() override { return static_cast<uint32_t>(us / 1000u); }
  uint64_t GetMicroseconds() override { return us; }
  uint64_t us = 5'000'000;
};

// Its sleeps wake lateUs after their time, as a system timer does; dispatching the events
// takes a microsecond.
class LateWakingFrontEnd : public ScriptedFrontEnd {
 public:
  LateWakingFrontEnd(CZefraDoc& doc, MicroClock& clock) : ScriptedFrontEnd(doc, unused_), clock_(clock) {}
  void WaitForEventsMicro(int, uint64_t timeoutUs) override { clock_.us += timeoutUs + lateUs; }
  void WaitForEvents(int fd, uint32_t ms) override { WaitForEventsMicro(fd, uint64_t{ms} * 1000u); }
  void PumpWaitingMessages() override {
    clock_.us += 1;
    ScriptedFrontEnd::PumpWaitingMessages();
  }
  uint64_t lateUs = 0;

 private:
  FakeClock unused_;
  MicroClock& clock_;
};

class PacedHooks : public TransferHooks {
 public:
  explicit PacedHooks(MicroClock& clock) : clock_(clock) {}
  bool SendLine(const char*, uint32_t) override {
    writes.push_back(clock_.us);
    return true;
  }
  uint32_t PauseMs() override { return 10; }
  bool Recover() override { return false; }
  std::vector<uint64_t> writes;

 private:
  MicroClock& clock_;
};

struct Lateness {
  uint64_t timerLateUs;
  uint64_t allowedUs;  // how far past its end a pause may run once the pace has settled
};

// An engine on the microsecond clock, with a folder for the image.
class LineTransferTest : public ::testing::Test {
 protected:
  MicroClock clock;
  CZefraDoc doc;
  AppState app;
  LateWakingFrontEnd ui{doc, clock};
  PosixSerialPortFactory ports{PortMap{}};
  FakeTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  ScratchDir dir;
  const std::string product = "Veloma";
};

class LineTransferPace : public LineTransferTest,
                         public ::testing::WithParamInterface<Lateness> {};

TEST_P(LineTransferPace, EachLineFollowsItsPauseAtOnceHoweverLateTheTimerWakes) {
  ui.lateUs = GetParam().timerLateUs;
  ImageFile image;
  ASSERT_EQ(image.OpenWhole(dir.Write("fw.s37", sim::MakeSRecordImage(60 * 16, 16, 1))),
            ImageFile::OpenStatus::Ok);
  CUpgradeProgressDlg progress(ui, product);
  PacedHooks hooks(clock);
  LineTransfer transfer(ctx, image, progress, hooks, LineTransfer::Progress::ByLine);

  const uint64_t before = clock.us;
  ASSERT_EQ(transfer.Run(), LineTransfer::End::Sent);
  ASSERT_GT(hooks.writes.size(), 50u);
  // The pause after the last line is kept too.
  EXPECT_GE(clock.us - hooks.writes.back(), 10'000u);
  EXPECT_LT(hooks.writes.front() - before, 1'000u);
  for (size_t i = 1; i < hooks.writes.size(); ++i) {
    const uint64_t gap = hooks.writes[i] - hooks.writes[i - 1];
    EXPECT_GE(gap, 10'000u) << "line " << i;  // the modem always gets its whole pause
    // After a few lines the sleeps have learnt how late they wake.
    if (i >= 10) {
      EXPECT_LE(gap, 10'000u + GetParam().allowedUs) << "line " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Timers, LineTransferPace,
                         ::testing::Values(Lateness{0, 5}, Lateness{300, 5},
                                           // Beyond what is worth spending awake.
                                           Lateness{3'000, 2'000 + 5}));

TEST_F(LineTransferTest, AnAbortEndsThePauseAtOnce) {
  ImageFile image;
  ASSERT_EQ(image.OpenWhole(dir.Write("fw.s37", sim::MakeSRecordImage(5 * 16, 16, 1))),
            ImageFile::OpenStatus::Ok);
  CUpgradeProgressDlg progress(ui, product);
  PacedHooks hooks(clock);
  int pumps = 0;
  ui.onPump = [&] {
    if (++pumps == 3) doc.m_bAbortRequested = 1;
  };
  LineTransfer transfer(ctx, image, progress, hooks, LineTransfer::Progress::ByLine);
  EXPECT_EQ(transfer.Run(), LineTransfer::End::Aborted);
  EXPECT_EQ(hooks.writes.size(), 1u);
  EXPECT_LT(clock.us - hooks.writes.front(), 10'000u);
}


// The bar's range is 0..100 and it steps once for every hundredth of the image (rounded
// down), so most images hold a few more than 100 steps.
TEST_F(LineTransferTest, TheEndOfAnImageShowsAsAHundredPercent) {
  struct Hooks : TransferHooks {
    bool SendLine(const char*, uint32_t) override { return true; }
    bool Recover() override { return false; }
  } hooks;
  for (const size_t dataBytes : {size_t{576}, size_t{40}}) {
    const std::string text = sim::MakeSRecordImage(dataBytes, 12, 1);
    SCOPED_TRACE(text.size());
    const size_t step = std::max<size_t>(1, text.size() / 100);
    ASSERT_GT(text.size() / step, 100u);
    ImageFile image;
    ASSERT_EQ(image.OpenWhole(dir.Write("fw.s37", text)), ImageFile::OpenStatus::Ok);
    CUpgradeProgressDlg progress(ui, product);
    ASSERT_TRUE(progress.Create());
    progress.SetBarRange(0, 100);
    ui.progressPercentTexts.clear();
    LineTransfer transfer(ctx, image, progress, hooks, LineTransfer::Progress::ByHundredth);
    ASSERT_EQ(transfer.Run(), LineTransfer::End::Sent);
    ASSERT_FALSE(ui.progressPercentTexts.empty());
    EXPECT_EQ(ui.progressPercentTexts.back(), "100%");
    EXPECT_EQ(ui.progressPos, 100);
  }
}

// A terminal shows the bytes sent of the image's length: told after every line, from 0 again
// when the image starts over.
TEST_F(LineTransferTest, TheBytesSentAreToldAfterEachLineAndStartOverWithTheImage) {
  struct Hooks : TransferHooks {
    bool SendLine(const char*, uint32_t) override { return ++lines != 3; }
    bool Recover() override { return ++recoveries == 1; }
    int lines = 0, recoveries = 0;
  } hooks;
  const std::string text = sim::MakeSRecordImage(4 * 16, 16, 1);
  // Where the first three lines end.
  std::vector<uint64_t> ends;
  for (size_t at = 0; ends.size() < 3; ++at)
    if (text[at] == '\n') ends.push_back(at + 1);
  ImageFile image;
  ASSERT_EQ(image.OpenWhole(dir.Write("fw.s37", text)), ImageFile::OpenStatus::Ok);
  CUpgradeProgressDlg progress(ui, product);
  ASSERT_TRUE(progress.Create());
  LineTransfer transfer(ctx, image, progress, hooks, LineTransfer::Progress::ByHundredth);
  ASSERT_EQ(transfer.Run(), LineTransfer::End::Sent);
  ASSERT_GE(ui.progressBytesSent.size(), 4u);
  EXPECT_EQ(ui.progressBytesTotal, text.size());
  EXPECT_EQ(std::vector<uint64_t>(ui.progressBytesSent.begin(), ui.progressBytesSent.begin() + 4),
            (std::vector<uint64_t>{ends[0], ends[1], ends[2], ends[0]}));
  EXPECT_EQ(ui.progressBytesSent.back(), text.size());
}

}  // namespace
}  // namespace zefra::test
