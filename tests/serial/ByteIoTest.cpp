// WriteToModem, ReadAvailable, GetPortErrors and DelayWithMessages on a fake port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/LinkHarness.h"

namespace zefra::test {
namespace {

// Both guards are checked in turn: a closed port, then a pending abort. Each makes WriteToModem
// report success without touching the port, so writeCalls stays empty.
TEST(WriteToModem, ReturnsTrueWithoutWritingWhenClosedOrAborted) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  h.doc.m_bPortOpen = 0;
  EXPECT_TRUE(h.link.WriteToModem("at&f\r\n"));
  h.doc.m_bPortOpen = 1;
  h.doc.m_bAbortRequested = 1;
  EXPECT_TRUE(h.link.WriteToModem("at&f\r\n"));
  EXPECT_TRUE(port.writeCalls.empty());
}

// writeAccepts scripts how many bytes each fake write takes. Traced: 2 of "at&f\r\n" leaves
// "&f\r\n", 0 leaves it unchanged, 3 leaves "\n", and 1 finishes. Each retry resends only the
// unsent tail.
TEST(WriteToModem, CollectsPartialWritesUntilAllBytesAreOut) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  port.writeAccepts = {2, 0, 3, 1};
  EXPECT_TRUE(h.link.WriteToModem("at&f\r\n"));
  EXPECT_EQ(port.written, "at&f\r\n");
  EXPECT_EQ(port.writeCalls, (std::vector<std::string>{"at&f\r\n", "&f\r\n", "&f\r\n", "\n"}));
}

// While probing, the budget is 2 ms a byte, so 12 ms for six bytes. The first write takes 3 bytes
// and later ones none. Once the deadline passes nothing more is tried, so only "at&" goes out and
// the result is false.
TEST(WriteToModem, ProbingGivesTwoMillisecondsAByteAndNoLastAttempt) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  h.link.m_bProbing = 1;
  port.writeAccepts.assign(100, 0);
  port.writeAccepts.front() = 3;
  const uint32_t start = h.clock.GetTickCount();
  uint32_t lastWriteAt = 0;
  port.onWrite = [&](const std::string&) { lastWriteAt = h.clock.GetTickCount(); };
  EXPECT_FALSE(h.link.WriteToModem("at&f\r\n"));
  EXPECT_EQ(port.written, "at&");
  EXPECT_LE(lastWriteAt - start, 12u);  // nothing is tried once the 12 ms have passed
  EXPECT_GE(h.clock.GetTickCount() - start, 12u);
}

// txFullAlways keeps the queue full, so nothing is written until the family's budget ends: 8000 ms
// for Tessin and 3000 for the others. Outside probing, one last write then runs exactly at the
// deadline, and whether it takes all six bytes decides the result; writeAccepts {4} makes it
// false. Probing (12 ms) has no last write, so it always fails.
TEST(WriteToModem, AFullQueueWritesNothingUntilTheBudgetEndsThenOneLastWriteDecides) {
  struct Case {
    int family;
    int probing;
    uint32_t budget;
    int expectedCalls;
  } cases[] = {
      {kFamilyTessin, 0, 8000, 1}, {kFamilyVeloma, 0, 3000, 1}, {kFamilyCalvent, 0, 3000, 1},
      {kFamilyPramond, 0, 3000, 1}, {kFamilyTessin, 1, 12, 0},
  };
  for (const auto& c : cases) {
    for (bool lastWriteTakesAll : {true, false}) {
      LinkHarness h;
      h.ui.skipIdleTime = true;
      FakeSerialPort& port = h.Open();
      h.doc.m_nModemFamily = c.family;
      h.link.m_bProbing = c.probing;
      port.txFullAlways = true;
      if (!lastWriteTakesAll) port.writeAccepts = {4};
      const uint32_t start = h.clock.GetTickCount();
      uint32_t writeAt = 0;
      port.onWrite = [&](const std::string&) { writeAt = h.clock.GetTickCount(); };
      const bool ok = h.link.WriteToModem("at&f\r\n");
      EXPECT_EQ(static_cast<int>(port.writeCalls.size()), c.expectedCalls) << c.family;
      if (c.expectedCalls) {
        EXPECT_EQ(writeAt - start, c.budget) << c.family;
        EXPECT_EQ(ok, lastWriteTakesAll) << c.family;
      } else {
        EXPECT_FALSE(ok);
      }
      EXPECT_GT(h.ui.pumps, 0);
    }
  }
}

// When start plus budget would pass 0xFFFFFFFF, the wait loop is skipped: no pump and no clock
// movement. Outside probing, only the last attempt runs (3000 ms from 0xFFFFFFFF-1000 wraps). With
// probing, 12 ms from 0xFFFFFFFF-5 wraps and there is no last attempt, so the result is false with
// no new write call.
TEST(WriteToModem, ADeadlineThatWrapsSkipsTheLoop) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  h.doc.m_nModemFamily = kFamilyVeloma;
  h.clock.Set(0xFFFFFFFFu - 1000);
  EXPECT_TRUE(h.link.WriteToModem("at\r\n"));  // the last attempt alone
  EXPECT_EQ(port.writeCalls.size(), 1u);
  EXPECT_EQ(h.ui.pumps, 0);
  EXPECT_EQ(h.clock.GetTickCount(), 0xFFFFFFFFu - 1000);

  h.link.m_bProbing = 1;
  h.clock.Set(0xFFFFFFFFu - 5);  // 12 ms would wrap
  EXPECT_FALSE(h.link.WriteToModem("at&f\r\n"));
  EXPECT_EQ(port.writeCalls.size(), 1u);
}

// An abort raised during the fifth event pump ends the full-queue stall within 10 ms, long before
// any budget runs out.
TEST(WriteToModem, AbortDuringAStallEndsTheLoop) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  port.txFullAlways = true;
  h.ui.onPump = [&] {
    if (h.ui.pumps == 5) h.doc.m_bAbortRequested = 1;
  };
  const uint32_t start = h.clock.GetTickCount();
  h.link.WriteToModem("at&f\r\n");
  EXPECT_LT(h.clock.GetTickCount() - start, 10u);
}

// Each read asks for at most 1024 bytes, and the last request is cut to what remains of the limit:
// 2500 = 1024 + 1024 + 452. That leaves 500 of the 3000 bytes pending.
TEST(ReadAvailable, ReadsInChunksOf1024UpToTheLimit) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  port.Arrive(std::string(3000, 'x'));
  std::vector<char> buf(2500);
  EXPECT_EQ(h.link.ReadAvailable(2500, buf.data()), 2500u);
  EXPECT_EQ(port.readRequests, (std::vector<uint32_t>{1024, 1024, 452}));
  EXPECT_EQ(port.Pending(), 500u);
}

// The loop stops at the first read that returns nothing. On an empty port that is one request.
// With "OK\r\n" ready and "later" due 5 ms on, the second read returns the 4 bytes and the third
// comes back empty.
TEST(ReadAvailable, StopsAtTheFirstEmptyRead) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  char buf[100];
  EXPECT_EQ(h.link.ReadAvailable(100, buf), 0u);
  EXPECT_EQ(port.readRequests.size(), 1u);

  port.Arrive("OK\r\n");
  port.ArriveAt(h.clock.GetTickCount() + 5, "later");
  EXPECT_EQ(h.link.ReadAvailable(100, buf), 4u);
  EXPECT_EQ(std::string(buf, 4), "OK\r\n");
  EXPECT_EQ(port.readRequests.size(), 3u);
}

// Abort, a closed port and cbMax 0 each return 0 with no read request. Only the zero-length call
// gets far enough to clear the error mask once.
TEST(ReadAvailable, ReadsNothingWhenClosedAbortedOrAskedForNothing) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  port.Arrive("OK\r\n");
  char buf[8];
  h.doc.m_bAbortRequested = 1;
  EXPECT_EQ(h.link.ReadAvailable(8, buf), 0u);
  h.doc.m_bAbortRequested = 0;
  h.doc.m_bPortOpen = 0;
  EXPECT_EQ(h.link.ReadAvailable(8, buf), 0u);
  h.doc.m_bPortOpen = 1;
  EXPECT_EQ(h.link.ReadAvailable(0, buf), 0u);
  EXPECT_TRUE(port.readRequests.empty());
  EXPECT_EQ(port.clearErrorCalls, 1);  // the cbMax 0 call still clears the mask
}

// GetPortErrors reads and clears in one call, so an immediate second call sees 0.
TEST(GetPortErrors, ReturnsTheMaskAndClearsIt) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  port.extraErrors = CommError::Overrun | CommError::Frame;
  EXPECT_EQ(h.link.GetPortErrors(), uint32_t{CommError::Overrun | CommError::Frame});
  EXPECT_EQ(h.link.GetPortErrors(), 0u);
}

// The pause ends on the first clock reading past the deadline, so 100 ms costs 101 whether or not
// idle time is skipped. It pumps events at least twice and passes -1 as the descriptor.
TEST(DelayWithMessages, EndsOnTheFirstReadingPastTheDeadline) {
  for (bool skip : {false, true}) {
    LinkHarness h;
    h.ui.skipIdleTime = skip;
    const uint32_t start = h.clock.GetTickCount();
    h.link.DelayWithMessages(100);
    EXPECT_EQ(h.clock.GetTickCount() - start, 101u);
    EXPECT_GE(h.ui.pumps, 2);
    EXPECT_EQ(h.ui.lastWaitFd, -1);  // a pause waits without a port
  }
}

// A zero delay still pumps until the clock has moved 1 ms, which takes exactly two pumps here.
TEST(DelayWithMessages, ZeroStillPumpsUntilTheClockMoves) {
  LinkHarness h;
  const uint32_t start = h.clock.GetTickCount();
  h.link.DelayWithMessages(0);
  EXPECT_EQ(h.clock.GetTickCount() - start, 1u);
  EXPECT_EQ(h.ui.pumps, 2);
}

// A pending abort returns before any pump. A deadline that wraps (0xFFFFFF00 + 1000) also returns
// at once, with the clock unmoved.
TEST(DelayWithMessages, ReturnsAtOnceOnAbortOrWrap) {
  LinkHarness h;
  h.doc.m_bAbortRequested = 1;
  h.link.DelayWithMessages(1000);
  EXPECT_EQ(h.ui.pumps, 0);
  h.doc.m_bAbortRequested = 0;
  h.clock.Set(0xFFFFFF00u);
  h.link.DelayWithMessages(1000);
  EXPECT_EQ(h.ui.pumps, 0);
  EXPECT_EQ(h.clock.GetTickCount(), 0xFFFFFF00u);
}

// An abort set during the third pump ends a 60 s pause in under 5 ms.
TEST(DelayWithMessages, AnAbortRaisedByAnEventEndsThePause) {
  LinkHarness h;
  h.ui.onPump = [&] {
    if (h.ui.pumps == 3) h.doc.m_bAbortRequested = 1;
  };
  const uint32_t start = h.clock.GetTickCount();
  h.link.DelayWithMessages(60000);
  EXPECT_LT(h.clock.GetTickCount() - start, 5u);
}

}  // namespace
}  // namespace zefra::test
