/*
 * These tests drive the link's WaitForResponse against a fake port that delivers bytes at
 * scheduled clock ticks, and check two things: the index it returns, or -1, and how many ticks the
 * wait took. The fixture opens the port once and records the starting tick, and Elapsed measures
 * from that tick. Tests that wait more than once reset start before each later wait. The port and
 * clock are fakes, so a tick count is exact and the same on every run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/LinkHarness.h"

namespace zefra::test {
namespace {

// Members are built in declaration order, so the port is open before start is read from the clock.
struct WaitForResponseTest : ::testing::Test {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  uint32_t start = h.clock.GetTickCount();
  uint32_t Elapsed() { return h.clock.GetTickCount() - start; }
};

TEST_F(WaitForResponseTest, EchoIsPassedOverAndTheWaitEndsOnTheAnswersLastByte) {
  // The echo "at&f\r" comes before the answer and is passed over. The wait ends on the "\n" at
  // tick 20, so the "NEXT" that arrived in the same delivery is left unread.
  port.ArriveAt(start + 20, "at&f\r\r\nOK\r\nNEXT");
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 2000), 0);
  EXPECT_EQ(Elapsed(), 20u);
  char rest[8];
  EXPECT_EQ(h.link.ReadAvailable(8, rest), 4u);  // bytes after the answer stay in the port
  EXPECT_EQ(std::string(rest, 4), "NEXT");
}

TEST_F(WaitForResponseTest, ReturnsTheIndexOfTheAnswerThatArrived) {
  // Each wait returns the position of the matching answer in this list, so "ERROR" gives 1 and
  // "Ready" gives 0.
  std::vector<ModemResponse> answers{ModemResponse("Ready\r\n"), ModemResponse("ERROR\r\n")};
  port.ArriveAt(start + 5, "\r\nERROR\r\n");
  EXPECT_EQ(h.link.WaitForResponse(answers, 1000), 1);
  port.ArriveAt(start + 10, "\r\nReady\r\n");
  EXPECT_EQ(h.link.WaitForResponse(answers, 1000), 0);
}

// "K\r\n" is a tail of "OK\r\n", so both answers complete on the same final "\n". The expected 0
// shows that the earlier entry in the list wins the tie.
TEST_F(WaitForResponseTest, TheFirstAnswerInListOrderWinsOnTheSameByte) {
  std::vector<ModemResponse> answers{ModemResponse("K\r\n"), ModemResponse("OK\r\n")};
  port.Arrive("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(answers, 100), 0);
}

// A count of zero, a raised abort flag and a closed port each give -1 before any read is requested
// and before the clock moves.
TEST_F(WaitForResponseTest, CountZeroClosedPortAndAbortReturnAtOnce) {
  port.Arrive("OK\r\n");
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(0, &ok, 1000), -1);
  h.doc.m_bAbortRequested = 1;
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 1000), -1);
  h.doc.m_bAbortRequested = 0;
  h.doc.m_bPortOpen = 0;
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 1000), -1);
  EXPECT_TRUE(port.readRequests.empty());
  EXPECT_EQ(Elapsed(), 0u);
}

// With a timeout of 1000 the wait ends at tick 1001, the first empty read past the deadline. This
// holds whether the fake UI skips idle time or not.
TEST_F(WaitForResponseTest, TimesOutOnTheFirstEmptyReadPastTheDeadline) {
  for (bool skip : {false, true}) {
    h.ui.skipIdleTime = skip;
    start = h.clock.GetTickCount();
    ModemResponse ok("OK\r\n");
    EXPECT_EQ(h.link.WaitForResponse(1, &ok, 1000), -1);
    EXPECT_EQ(Elapsed(), 1001u);
  }
}

// The timeout 1500.9 becomes 1500, so the empty read at 1501 ends the wait before the data at 1502
// arrives. With 1501 the read at 1502 is the first one past the deadline, it is not empty, and
// "OK" is found.
TEST_F(WaitForResponseTest, TheFractionOfTheTimeOutIsDropped) {
  ModemResponse ok("OK\r\n");
  port.ArriveAt(start + 1502, "OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 1500.9), -1);
  start = h.clock.GetTickCount();
  port.ArriveAt(start + 1502, "OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 1501.0), 0);
}

// At one tick per read, the 304 bytes keep every read non-empty for over 300 ticks, three times
// the 100 tick timeout. Only an empty read past the deadline can end the wait.
TEST_F(WaitForResponseTest, AStreamThatNeverPausesKeepsTheWaitAlivePastTheDeadline) {
  port.msPerRead = 1;
  port.Arrive(std::string(300, '.') + "OK\r\n");
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 100), 0);
  EXPECT_GT(Elapsed(), 300u);
}

// Between empty reads the link waits through the UI on the descriptor the port reports, 42 here.
TEST_F(WaitForResponseTest, WaitsOnThePortDescriptorBetweenEmptyReads) {
  port.waitDescriptor = 42;
  ModemResponse ok("OK\r\n");
  h.link.WaitForResponse(1, &ok, 10);
  EXPECT_EQ(h.ui.lastWaitFd, 42);
  EXPECT_GT(h.ui.waitCalls, 0);
}

// The UI pump callback raises the abort flag once 50 ticks have passed, and the wait sees it
// before tick 60 instead of running for the full minute.
TEST_F(WaitForResponseTest, AnAbortRaisedInsideTheWaitEndsIt) {
  h.ui.onPump = [&] {
    if (Elapsed() >= 50) h.doc.m_bAbortRequested = 1;
  };
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 60000), -1);
  EXPECT_LT(Elapsed(), 60u);
}

// The port reports itself lost at tick 30, so the answer scheduled for tick 40 is never read.
TEST_F(WaitForResponseTest, APortThatGoesAwayEndsTheWait) {
  port.lostAt = start + 30;
  port.ArriveAt(start + 40, "OK\r\n");
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 60000), -1);
  EXPECT_LT(Elapsed(), 40u);
}

// 100 ticks below the 32-bit wrap, start plus 1000 overflows. The wait gives up without a single
// read, even though "OK" is already waiting.
TEST_F(WaitForResponseTest, ADeadlineThatWrapsEndsTheWaitWithoutReading) {
  h.clock.Set(0xFFFFFFFFu - 100);
  port.Arrive("OK\r\n");
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 1000), -1);
  EXPECT_TRUE(port.readRequests.empty());
}

// The first wait matches three of the four bytes and leaves nMatched at 3. The second wait starts
// counting again from zero, so the lone "\n" does not complete the answer.
TEST_F(WaitForResponseTest, MatchedCountsStartFromZeroOnEveryWait) {
  ModemResponse ok("OK\r\n");
  port.Arrive("OK\r");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 10), -1);
  EXPECT_EQ(ok.nMatched, 3);
  port.Arrive("\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 10), -1);
}

}  // namespace
}  // namespace zefra::test
