/*
 * Tests the modem check, which sends AT commands from the document's identification rows and
 * compares the answers with the expected responses. It also tests the two helpers that shape a
 * command and split an answer. A harness supplies an open fake port and a fake clock, and the
 * fixture records each write with its tick so the spacing between rows can be checked. The tests
 * pin the row order 1, 3, 2 and the extra test step. They also pin which answers accept or refuse,
 * and when a refusal is shown, logged or kept quiet while probing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/ModemValidator.h"
#include "fakes/LinkHarness.h"

namespace zefra::test {
namespace {

// Commands are lowercased and get "at" unless they already contain it. They end with "\r\n" unless
// they already end in "\r", so an empty command becomes "at\r\n".
TEST(PrepareModemCommand, LowerCasesAndCompletesTheCommand) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ATI3", "ati3\r\n"},          {"i3", "ati3\r\n"},
      {"ati3\r", "ati3\r"},          {"", "at\r\n"},
      {"AT+GMR\r\n", "at+gmr\r\n"},  {"I4 STATUS", "i4 status\r\n"},  // holds "at" already
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareModemCommand(c.in), c.out) << c.in;
  // A 302-character command comes out at 199 characters, so the prepared result is capped there.
  EXPECT_EQ(PrepareModemCommand("at" + std::string(300, 'x')).size(), 199u);
}

TEST(SplitModemAnswers, OneAnswerALineWithinTheBounds) {
  // Both "\r" and "\n" split answers and empty lines are dropped. At most 20 answers are kept, so
  // from 25 the last is answer19, and each answer is cut to 199 characters.
  EXPECT_EQ(SplitModemAnswers("V2.10\r\nV2.11"), (std::vector<std::string>{"V2.10", "V2.11"}));
  EXPECT_EQ(SplitModemAnswers("\n\nA\r\n\r\nB\n"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(SplitModemAnswers("").empty());
  std::string many;
  for (int i = 0; i < 25; ++i) many += "answer" + std::to_string(i) + "\n";
  auto answers = SplitModemAnswers(many);
  ASSERT_EQ(answers.size(), 20u);
  EXPECT_EQ(answers.back(), "answer19");
  EXPECT_EQ(SplitModemAnswers(std::string(250, 'x'))[0].size(), 199u);
}

struct ValidateModemTest : ::testing::Test {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  ModemValidator validator{h.ctx, h.link};
  std::vector<std::pair<uint32_t, std::string>> writes;  // when, what

  ValidateModemTest() {
    h.ui.skipIdleTime = true;
    h.doc.m_strSelectedModem = "Korvo Tessin on COM1";
    h.doc.m_strProductName = "Tessin 336";
    h.doc.m_strUserInfoMessage = "This modem needs the PC Card package";
    // Each write is stored with the tick at which it happened, for the timing checks below.
    port.onWrite = [this](const std::string& b) { writes.emplace_back(h.clock.GetTickCount(), b); };
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& w : writes) out.push_back(w.second);
    return out;
  }
  // The refusal names the selected modem and the product set in the constructor.
  const std::string kRefusal = "Selected modem Korvo Tessin on COM1 is not a valid Tessin 336 modem";
};

// With no expected responses there is nothing to compare, so the modem is accepted unchecked and
// the port is never written.
TEST_F(ValidateModemTest, NothingToCheckAcceptsWithoutSending) {
  EXPECT_EQ(validator.ValidateModem(), 1);
  EXPECT_EQ(validator.m_bModemUnchecked, 1);
  EXPECT_TRUE(writes.empty());
}

TEST_F(ValidateModemTest, RowOneAnsweredEndsTheCheck) {
  h.doc.m_strAtCommand1 = "ATI3";
  // The expected response holds alternatives, one per line. The answer V2.10 matches the second,
  // so rows 2 and 3 are never sent.
  h.doc.m_strResponse1 = "V1.00\nV2.10";
  h.doc.m_strAtCommand2 = "ATI4";
  h.doc.m_strResponse2 = "x";
  h.doc.m_strAtCommand3 = "ATI5";
  h.doc.m_strResponse3 = "y";
  port.AnswerOn("ati3\r\n", "ati3\r\r\nV2.10\r\n\r\nOK\r\n", 20);
  EXPECT_EQ(validator.ValidateModem(), 1);
  EXPECT_EQ(Sent(), std::vector<std::string>{"ati3\r\n"});
  EXPECT_EQ(port.Pending(), 0u);  // the closing OK was waited for
  EXPECT_EQ(validator.m_bModemUnchecked, 0);
  EXPECT_TRUE(h.ui.boxes.empty());
}

TEST_F(ValidateModemTest, RowsAreTriedInTheOrderOneThreeTwoThenTheTestStep) {
  h.doc.m_strAtCommand1 = "ati1";
  h.doc.m_strResponse1 = "one";
  h.doc.m_strAtCommand2 = "ati2";
  h.doc.m_strResponse2 = "two";
  h.doc.m_strAtCommand3 = "ati3";
  h.doc.m_strResponse3 = "three";
  h.doc.m_strResponseTest = "WRONG";
  const uint32_t start = h.clock.GetTickCount();
  // Worked timing: row 1 goes out at start, row 3 at start+2502 and row 2 at start+5004. The test
  // step resends row 1's command at start+6505.
  EXPECT_EQ(validator.ValidateModem(), 0);
  ASSERT_EQ(Sent(), (std::vector<std::string>{"ati1\r\n", "ati3\r\n", "ati2\r\n", "ati1\r\n"}));
  // 1500 ms a row, 1000 ms pause before rows 3 and 2, no pause before the test step.
  EXPECT_EQ(writes[1].first - start, 1501u + 1001u);
  EXPECT_EQ(writes[2].first - writes[1].first, 1501u + 1001u);
  EXPECT_EQ(writes[3].first - writes[2].first, 1501u);
  // After a test step the refusal ends in a space, unlike a refusal from a row alone. The box has
  // the "Invalid Modem" caption and no icon, and the same text is logged.
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{kRefusal + " "});
  EXPECT_EQ(h.ui.boxes[0].caption, "Invalid Modem");
  EXPECT_EQ(h.ui.boxes[0].icon, MsgIcon::None);
  EXPECT_TRUE(h.ui.Logged(kRefusal + " "));
}

TEST_F(ValidateModemTest, RowThreeAnsweredAfterRowOneFailed) {
  // Row 1 has a response but no command, so a plain "at" is sent for it. That row fails, and row
  // 3's answer then accepts.
  h.doc.m_strResponse1 = "one";
  h.doc.m_strAtCommand3 = "ATI3";
  h.doc.m_strResponse3 = "three";
  h.doc.m_strResponseTest = "WRONG";
  port.AnswerOn("ati3\r\n", "three\r\nOK\r\n");
  EXPECT_EQ(validator.ValidateModem(), 1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"at\r\n", "ati3\r\n"}));
}

// Without a test response the check stops at the first failed row: only "ati1" goes out, and the
// refusal has no trailing space.
TEST_F(ValidateModemTest, WithoutTestResponsesTheFirstFailedRowRefuses) {
  h.doc.m_strAtCommand1 = "ati1";
  h.doc.m_strResponse1 = "one";
  h.doc.m_strAtCommand2 = "ati2";
  h.doc.m_strResponse2 = "two";
  h.doc.m_strResponse3 = "three";
  EXPECT_EQ(validator.ValidateModem(), 0);
  EXPECT_EQ(Sent(), std::vector<std::string>{"ati1\r\n"});
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{kRefusal});
  EXPECT_EQ(h.ui.logLines, std::vector<std::string>{kRefusal});
}

// "Veloma 56k" fails row 2's "Tessin" but matches the test response "Veloma", so ati7 is sent
// twice. The user information message then replaces the refusal, both with probing off and on.
TEST_F(ValidateModemTest, ATestAnswerShowsTheUserInformationEvenWhileProbing) {
  for (int probing : {0, 1}) {
    LinkHarness h2;
    h2.ui.skipIdleTime = true;
    FakeSerialPort& p = h2.Open();
    ModemValidator v(h2.ctx, h2.link);
    h2.link.m_bProbing = probing;
    h2.doc.m_strAtCommand2 = "ATI7";
    h2.doc.m_strResponse2 = "Tessin";
    h2.doc.m_strResponseTest = "Veloma\nPC Card";
    h2.doc.m_strUserInfoMessage = "Use the Veloma package";
    p.AnswerOn("ati7\r\n", "\r\nVeloma 56k\r\n\r\nOK\r\n", 10);
    EXPECT_EQ(v.ValidateModem(), 0);
    EXPECT_EQ(p.written, "ati7\r\nati7\r\n");
    EXPECT_EQ(h2.ui.BoxTexts(), std::vector<std::string>{"Use the Veloma package"});
    EXPECT_EQ(h2.ui.boxes[0].caption, "Invalid Modem");
    EXPECT_EQ(h2.ui.logLines, std::vector<std::string>{"Use the Veloma package"});
    EXPECT_EQ(p.Pending(), 0u);
  }
}

// With only test responses, a plain "at" is sent, and the modem no longer counts as unchecked.
TEST_F(ValidateModemTest, OnlyTestResponsesSendAPlainAt) {
  h.doc.m_strResponseTest = "Veloma";
  EXPECT_EQ(validator.ValidateModem(), 0);
  EXPECT_EQ(Sent(), std::vector<std::string>{"at\r\n"});
  EXPECT_EQ(validator.m_bModemUnchecked, 0);
}

// While probing, a failed row and a failed test step both refuse without a box or a log line.
TEST_F(ValidateModemTest, WhileProbingARefusalIsSilent) {
  h.link.m_bProbing = 1;
  h.doc.m_strResponse1 = "one";
  EXPECT_EQ(validator.ValidateModem(), 0);
  h.doc.m_strResponseTest = "WRONG";
  EXPECT_EQ(validator.ValidateModem(), 0);
  EXPECT_TRUE(h.ui.boxes.empty());
  EXPECT_TRUE(h.ui.logLines.empty());
}

TEST_F(ValidateModemTest, AClosedPortRefusesTheModem) {
  // With the port marked closed, the modem is refused with the same box a failed row gives.
  h.doc.m_bPortOpen = 0;
  h.doc.m_strResponse1 = "one";
  EXPECT_EQ(validator.ValidateModem(), 0);
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{kRefusal});
}

}  // namespace
}  // namespace zefra::test
