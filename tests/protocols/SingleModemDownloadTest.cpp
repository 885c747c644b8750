// Veloma and PC Card Veloma on the fake port.
#include "ProtocolFixture.h"
#include "discovery/LineDiscovery.h"

namespace zefra::test {
namespace {

// The modem name as it appears in the log lines.
const std::string kModem = "Korvo V.90 on COM1";

// Fixture for one Veloma modem on COM1, whose scripted modem answers the resets and the request
// and hands every other line to Take. The tests change the family, the rules and the completion
// text from here.
class SingleModemTest : public ProtocolTest {
 protected:
  SingleModemTest() {
    doc.m_nModemFamily = kFamilyVeloma;
    doc.m_strDownloadCommand = "AT%ROM\r\n";
    doc.m_nPortOpenMode = 3;
    doc.m_strPortName = "COM1";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 13;
    h.link.m_bSlowLink = 0;
    image = sim::MakeSRecordImage(2400, 32, 3);
    SetImage("v90.s37", image);
    modem.On("at&f\r\n", "OK\r\n");
    modem.On("AT&f\r\n", "OK\r\n");
    modem.On("AT%ROM\r\n", "Ready\r\n");
    modem.onLine = [this](const std::string& line) { Take(line); };
  }

  // The modem's side of the image: lines until the end record, then its completion answers.
  void Take(const std::string& line) {
    // The first image line starts a new pass, so a restarted image is compared from its start.
    if (line == Lines(image).front()) got.clear();
    got += line;
    if (line.rfind("S7", 0) != 0) return;
    // Counts every end record heard, including those of an image that arrived incomplete.
    ++passes;
    // Post-decrement: with silentPasses at 2, the first two complete passes get no answer and the
    // third does. After that the counter keeps going down and stays negative.
    if (got != image || silentPasses-- > 0) return;
    // A PC Card answers " SUCCESSFUL" and OK; a Veloma gives the three answers of erasing,
    // programming and completion. Both use completionDelay.
    if (doc.m_nModemFamily == kFamilyPcCard)
      modem.Reply(completion.empty() ? " SUCCESSFUL\r\nOK\r\n" : completion, completionDelay);
    else
      modem.Reply(completion.empty() ? "Erasing\r\nProgramming\r\nComplete\r\n" : completion,
                  completionDelay);
  }

  // Refuses every offer of `line` in `times` writes. A modem that notices says `answer`
  // once its host has given the write up (after the 3000 ms budget and the drain).
  void RefuseLine(const std::string& line, int times, const std::string& answer = "") {
    // While `line` is offered and refusals are left, the hook returns 0, which leaves no room. The
    // first offer of each refused write schedules the answer. The first different offer after that
    // ends the refused write: it uses up one refusal and is counted. With times = 1, every retry
    // of the first write is refused and a later resend of the line goes through.
    port.acceptHook = [this, line, answer, inWrite = false, left = times](
                          const std::string& offered) mutable -> int {
      if (offered == line && left > 0) {
        if (!inWrite && !answer.empty()) modem.Reply(answer, 3500);
        inWrite = true;
        return 0;
      }
      if (inWrite) {
        inWrite = false;
        --left;
        ++refusedWrites;
      }
      return -1;
    };
  }

  std::string image, got, completion;
  // Delay, on the virtual clock, of the completion answers after the end record.
  uint32_t completionDelay = 200;
  int passes = 0;
  // How many complete passes get no completion answer; see Take.
  int silentPasses = 0;
  int refusedWrites = 0;
};

TEST_F(SingleModemTest, VelomaIsProgrammedWithItsPaceAndCompletionAnswers) {
  std::vector<uint32_t> lineTimes;
  // Wraps the port's write handler, copied into the lambda, so each S3 line is timed and the modem
  // still hears it.
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    if (bytes.rfind("S3", 0) == 0) lineTimes.push_back(h.clock.GetTickCount());
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(ui.logLines,
            (std::vector<std::string>{"Resetting " + kModem, "Modem reset ok",
                                      "Sending download request to modem",
                                      "Modem accepted download request",
                                      "Sending new firmware v90.s37 to modem",
                                      "Modem EEPROM erasing...", "Modem EEPROM programming...",
                                      "Modem successfully programmed"}));
  // The port received both resets, the request and the image, and nothing else.
  EXPECT_EQ(port.written, "at&f\r\nAT&f\r\nAT%ROM\r\n" + image);
  EXPECT_EQ(passes, 1);
  // One line, then 10 ms (on the virtual clock) before the next.
  ASSERT_GT(lineTimes.size(), 10u);
  // At least 10 ms apart on the virtual clock between one S3 line and the next.
  for (size_t i = 1; i < lineTimes.size(); ++i) EXPECT_GE(lineTimes[i] - lineTimes[i - 1], 10u);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.progressPercent, "100%");
  EXPECT_EQ(ui.progressDestroys, 1);
}

TEST_F(SingleModemTest, VelomaWritesEachLineAsItsPauseEndsWhateverTheLineCosts) {
  // Every read of the line (the drain after each image line) takes a millisecond: that work
  // belongs inside the pause, not after it.
  port.msPerRead = 1;
  std::vector<uint32_t> lineTimes;
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    if (bytes.rfind("S3", 0) == 0) lineTimes.push_back(h.clock.GetTickCount());
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  ASSERT_GT(lineTimes.size(), 10u);
  std::vector<uint32_t> gaps;
  for (size_t i = 1; i < lineTimes.size(); ++i) gaps.push_back(lineTimes[i] - lineTimes[i - 1]);
  // Each gap is exactly 10 ms, although every read costs 1 ms. The drain reads must fall inside
  // the pause and add nothing to it.
  EXPECT_EQ(gaps, std::vector<uint32_t>(gaps.size(), 10u));
}

TEST_F(SingleModemTest, PcCardTakesLinesBackToBackAndAnswersSuccessful) {
  doc.m_nModemFamily = kFamilyPcCard;
  uint32_t first = 0, last = 0;
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    // The first timed write sets first; every later one overwrites last.
    if (bytes.rfind("S", 0) == 0) (first ? last : first) = h.clock.GetTickCount();
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(last - first, 0u);  // no pause at all between lines
  EXPECT_EQ(ui.logLines.back(), "Modem successfully programmed");
  // A PC Card gives no erasing answer, so no erasing line is logged.
  EXPECT_FALSE(ui.Logged("Modem EEPROM erasing..."));
}

TEST_F(SingleModemTest, TwoSilentResetsFail) {
  modem.ClearRules();
  // This rule never answers, so both resets are silent.
  modem.On("at&f\r\n", "OK\r\n", 1, 0);  // never
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  // The lower-case reset is tried twice before the run gives up.
  EXPECT_EQ(modem.Count("at&f\r\n"), 2);
  EXPECT_EQ(LogFrom("Resetting " + kModem),
            (std::vector<std::string>{"Resetting " + kModem, "Unable to reset " + kModem,
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
}

TEST_F(SingleModemTest, ResetAnsweredTheSecondTimeGoesOn) {
  modem.ClearRules();
  int seen = 0;
  modem.onLine = [&](const std::string& line) {
    // Only the second lower-case reset gets OK; every non-command line goes to Take as usual.
    if (line == "at&f\r\n" && ++seen == 2) modem.Reply("OK\r\n");
    else if (line == "AT&f\r\n") modem.Reply("OK\r\n");
    else if (line == "AT%ROM\r\n") modem.Reply("Ready\r\n");
    else Take(line);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(seen, 2);
}

// One fallback case. atfAnswered is the upper-case "AT&f". rateChanges false makes the rate change
// fail. result is the expected return of the run.
struct Fallback {
  const char* name;
  bool atfAnswered;
  bool requestAnswered;  // at the first rate
  bool slowAnswered;     // "AT!FLASH\r\n" at 19,200 bps
  bool rateChanges;
  int result;
};

class SingleModemFallbackTest : public SingleModemTest,
                                public ::testing::WithParamInterface<Fallback> {};

TEST_P(SingleModemFallbackTest, NineteenTwoHundredWithTheSlowCommand) {
  const Fallback& f = GetParam();
  modem.ClearRules();
  modem.On("at&f\r\n", "OK\r\n");
  if (f.atfAnswered) modem.On("AT&f\r\n", "OK\r\n");
  // An answer other than "Ready", yet the SecondAnswerWorks case expects it to count as accepted,
  // without a fallback.
  if (f.requestAnswered) modem.On("AT%ROM\r\n", "FLASH UPDATE - ..");
  if (f.slowAnswered) modem.On("AT!FLASH\r\n", "Ready\r\n");
  if (!f.rateChanges) port.setCommStateResults = {false};
  std::vector<uint32_t> lineTimes;
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    if (bytes.rfind("S3", 0) == 0) lineTimes.push_back(h.clock.GetTickCount());
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), f.result);
  // The fallback to 19,200 bps is expected when either the upper-case reset or the request goes
  // unanswered.
  const bool fellBack = !f.atfAnswered || !f.requestAnswered;
  EXPECT_EQ(ui.Logged("Resetting baud rate to 19,200bps"), fellBack);
  EXPECT_EQ(ui.Logged("Modem reset ok"), f.atfAnswered);
  if (fellBack && f.rateChanges) {
    ASSERT_FALSE(port.states.empty());
    EXPECT_EQ(port.states.back().BaudRate, 19200u);
    EXPECT_EQ(doc.m_strDownloadCommand, "AT!FLASH\r\n");
    EXPECT_EQ(h.link.m_bSlowLink, 1);
    EXPECT_EQ(modem.Count("AT!FLASH\r\n"), 1);
  } else {
    EXPECT_EQ(doc.m_strDownloadCommand, "AT%ROM\r\n");
    EXPECT_EQ(modem.Count("AT!FLASH\r\n"), 0);
  }
  if (f.result == 0) {
    EXPECT_EQ(passes, 1);
    // After the fallback the lines are at least 45 ms apart, otherwise at least 10 ms.
    const uint32_t pace = fellBack ? 45 : 10;
    for (size_t i = 1; i < lineTimes.size(); ++i)
      ASSERT_GE(lineTimes[i] - lineTimes[i - 1], pace);
  } else {
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(Reports(), 1);
    // Nothing after the refusal but the report.
    EXPECT_EQ(ui.logLines[ui.logLines.size() - 2], "Modem failed firmware upgrade!");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleModemFallbackTest,
    ::testing::Values(Fallback{"SecondAnswerWorks", true, true, false, true, 0},
                      Fallback{"NoOkToUpperReset", false, false, true, true, 0},
                      Fallback{"RequestRefused", true, false, true, true, 0},
                      Fallback{"RefusedAtBothRates", true, false, false, true, 1},
                      Fallback{"RateCannotChange", true, false, true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleModemTest, FailedLineRestartsTheImageAfterErrorAndReady) {
  const std::vector<std::string> lines = Lines(image);
  // The modem notices the broken line and says so.
  RefuseLine(lines[20], 1, "\r\nERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(refusedWrites, 1);
  // The request is sent a second time for the retry, and only the second pass is complete.
  EXPECT_EQ(modem.Count("AT%ROM\r\n"), 2);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(got, image);
  const std::vector<std::string> expected = {
      "Modem accepted download request", "Retry: Sending new firmware v90.s37 to modem",
      "Modem EEPROM erasing...", "Modem EEPROM programming...",
      "Modem successfully programmed"};
  EXPECT_EQ(std::vector<std::string>(ui.logLines.end() - 5, ui.logLines.end()), expected);
}

TEST_F(SingleModemTest, WhatIsQueuedOfAFailedImageIsDiscardedBeforeTheRetry) {
  // What the port still holds of the failed image would keep the modem from hearing the
  // retry's command until it has drained.
  const std::vector<std::string> lines = Lines(image);
  RefuseLine(lines[20], 1, "\r\nERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  ASSERT_EQ(port.purges.size(), 1u);
  // Exactly one purge. The bytes written before it end with the line before the refused one, so
  // the refused line is still queued when the purge happens.
  const std::string before = port.written.substr(0, port.purges[0]);
  EXPECT_EQ(before.compare(before.size() - lines[19].size(), lines[19].size(), lines[19]), 0);
  // Then the cut line's end, and the request.
  EXPECT_EQ(port.written.compare(port.purges[0], 10, "\r\nAT%ROM\r\n"), 0);
}

// A write cut short leaves the modem the start of an image line: the retry's request must
// reach it as a command of its own, not as the end of that line.
class CutLineRetryTest : public SingleModemTest, public ::testing::WithParamInterface<int> {};

TEST_P(CutLineRetryTest, TheRequestReachesTheModemOnALineOfItsOwn) {
  doc.m_nModemFamily = GetParam();
  const std::vector<std::string> lines = Lines(image);
  CutLine(lines[20], 12, "\r\nERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(modem.Count(lines[20].substr(0, 12) + "\r\n"), 1);  // the cut line, ended
  EXPECT_EQ(modem.Count("AT%ROM\r\n"), 2);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(got, image);
  EXPECT_EQ(Reports(), 0);
}

// Checked for both families.
INSTANTIATE_TEST_SUITE_P(Families, CutLineRetryTest,
                         ::testing::Values(kFamilyVeloma, kFamilyPcCard));

TEST_F(SingleModemTest, RetryAfterTheFallbackSendsTheCommandOfTheStart) {
  modem.ClearRules();
  // The unanswered upper-case reset causes the fallback, so the first request is "AT!FLASH".
  modem.On("at&f\r\n", "OK\r\n");  // "AT&f" goes unanswered: the fallback
  modem.On("AT!FLASH\r\n", "Ready\r\n");
  modem.On("AT%ROM\r\n", "Ready\r\n");
  RefuseLine(Lines(image)[4], 1, "ERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  // After the retry the stored command is still "AT!FLASH", although the retry's request went out
  // as "AT%ROM".
  EXPECT_EQ(doc.m_strDownloadCommand, "AT!FLASH\r\n");
  EXPECT_EQ(modem.Count("AT!FLASH\r\n"), 1);
  EXPECT_EQ(modem.Count("AT%ROM\r\n"), 1);  // the retry's request, as the set-up chose it
  EXPECT_EQ(passes, 1);
}

TEST_F(SingleModemTest, RetryTheModemDoesNotTakeFailsWithoutSendingTheImageAgain) {
  // No "ERROR" (so no new request), or "ERROR" and the request unanswered: the modem is not
  // in its download mode, and the image is not streamed to it again.
  struct Case {
    const char* error;
    int requests;
  };
  // First case: no ERROR, so one request. Second case: ERROR, and then a second request that goes
  // unanswered.
  for (const Case c : {Case{"", 1}, Case{"\r\nERROR\r\n", 2}}) {
    // Log, heard lines, rules and pass count are reset so that each case stands alone.
    ui.logLines.clear();
    modem.lines.clear();
    modem.ClearRules();
    modem.On("at&f\r\n", "OK\r\n");
    modem.On("AT&f\r\n", "OK\r\n");
    // Per the comment, "Ready" answers only the first request.
    modem.On("AT%ROM\r\n", "Ready\r\n", 1, 1);  // the first request only
    passes = 0;
    RefuseLine(Lines(image)[30], 1, c.error);
    EXPECT_EQ(protocols.RunSingleModemDownload(), 1) << c.requests;
    EXPECT_EQ(modem.Count("AT%ROM\r\n"), c.requests);
    EXPECT_EQ(modem.Count(Lines(image).front()), 1) << c.requests;  // not started again
    EXPECT_FALSE(ui.Logged("Retry: Sending new firmware v90.s37 to modem")) << c.requests;
    EXPECT_EQ(LogFrom("Received ERROR sending firmware upgrade file"),
              (std::vector<std::string>{"Received ERROR sending firmware upgrade file",
                                        "Modem failed firmware upgrade!",
                                        "Contact Korvo customer support at 555 0100"}))
        << c.requests;
  }
}

TEST_F(SingleModemTest, APortThatGoesAwayIsNotedWithTheLineItWentAt) {
  // The device goes away after line 20: the trail says so and keeps line 21, where the
  // write met the loss, whatever the retry tries afterwards.
  const std::vector<std::string> lines = Lines(image);
  port.acceptHook = [&](const std::string& offered) {
    if (offered == lines[19]) port.lostAt = h.clock.GetTickCount();
    return -1;
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  const UpgradeTrail& trail = h.ctx.trail;
  EXPECT_TRUE(trail.portLost);
  EXPECT_EQ(trail.imageLine, 21u);
  EXPECT_FALSE(trail.imageEnded);
  EXPECT_EQ(modem.Count(lines.front()), 1);  // nothing more went out
  EXPECT_EQ(Reports(), 1);
}

TEST_F(SingleModemTest, ThirdFailureEndsTheRunEvenIfTheModemWouldGoOn) {
  const std::string bad = Lines(image)[12];
  // Three refused writes, each answered with ERROR, run out the retries.
  RefuseLine(bad, 3, "ERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  EXPECT_EQ(modem.Count("AT%ROM\r\n"), 3);  // the first request and two retries
  EXPECT_EQ(LogFrom("Modem failed firmware upgrade!"),
            (std::vector<std::string>{"Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100",
                                      "Received ERROR sending firmware upgrade file"}));
  EXPECT_EQ(FailureBoxes(), 1);
  // Each retry adds "Retry: " to the status, so the last of two retries shows the prefix twice,
  // exactly once.
  EXPECT_EQ(std::count(ui.progressStatuses.begin(), ui.progressStatuses.end(),
                       "Retry: Retry: Sending new firmware v90.s37 to modem"),
            1);
}

TEST_F(SingleModemTest, FailureOnTheLastLineStillRestartsTheWholeImage) {
  RefuseLine(Lines(image).back(), 1, "ERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(passes, 1);
  // The first line was heard twice, so the whole image was sent again after the last line failed.
  EXPECT_EQ(modem.Count(Lines(image).front()), 2);
}

TEST_F(SingleModemTest, MissingCompleteFailsAndTheFirstTwoAnswersOnlyLog) {
  // Neither erasing nor programming: the two waits run out first, then "Complete" comes.
  completion = "Complete\r\n";
  // "Complete" comes after 17000 ms, after the erasing and programming waits have run out. The run
  // still succeeds, but those two lines are not logged.
  completionDelay = 17000;
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_FALSE(ui.Logged("Modem EEPROM erasing..."));
  EXPECT_FALSE(ui.Logged("Modem EEPROM programming..."));

  ui.logLines.clear();
  completion = "Erasing\r\nProgramming\r\n";
  completionDelay = 200;
  // Cleared so the second run's pass is compared from its own start.
  got.clear();
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  // Without "Complete" the run waits at least 60000 ms before it fails.
  EXPECT_GE(h.clock.GetTickCount() - start, 60000u);
  EXPECT_EQ(Reports(), 1);
}

// A Veloma modem that answers "ERROR" where a completion answer is awaited has refused the
// image, even when the answers that follow would have passed.
class VelomaErrorAfterImageTest : public SingleModemTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(VelomaErrorAfterImageTest, IsNeverTakenForSuccess) {
  completion = GetParam();
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  EXPECT_EQ(LogFrom("Received ERROR sending firmware upgrade file"),
            (std::vector<std::string>{"Received ERROR sending firmware upgrade file",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
}

// ERROR in place of each awaited answer in turn, with valid answers after it.
INSTANTIATE_TEST_SUITE_P(Answers, VelomaErrorAfterImageTest,
                         ::testing::Values("ERROR\r\nProgramming\r\nComplete\r\n",
                                           "Erasing\r\nERROR\r\nComplete\r\n",
                                           "Erasing\r\nProgramming\r\nERROR\r\nComplete\r\n"));

class PcCardTest : public SingleModemTest {
 protected:
  PcCardTest() {
    doc.m_nModemFamily = kFamilyPcCard;
    // A PC Card completion without " SUCCESSFUL", so the run goes on to check the revision.
    completion = "Nothing\r\n";  // no " SUCCESSFUL"
  }
};

TEST_F(PcCardTest, NoSuccessfulReopensThePortAndAsksForTheRevision) {
  port.closeResult = true;
  doc.m_strFirmwareRevision = "";
  modem.On("at-i3\r\n", "\r\nVersion 3.20\r\n\r\nOK\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(port.closeCalls, 1);
  // COM1 was opened twice, by the set-up and by the reopen, and left open.
  EXPECT_EQ(h.ports.opened, (std::vector<std::string>{"COM1", "COM1"}));
  EXPECT_TRUE(port.open);
  EXPECT_FALSE(ui.Logged("Setting up modem port"));  // a quiet reopen
  // The quiet reopen leaves no set-up log line and clears m_bQuietReopen again.
  EXPECT_EQ(h.link.m_bQuietReopen, 0);
  EXPECT_EQ(modem.Count("at-i3\r\n"), 1);
}

TEST_F(PcCardTest, RevisionAnswerDecides) {
  // The expected revision differs from the modem's answer "Version 3.20", so the run fails.
  doc.m_strFirmwareRevision = "Version 4.00";
  modem.On("at-i3\r\n", "\r\nVersion 3.20\r\n\r\nOK\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  EXPECT_EQ(Reports(), 1);
}

TEST_F(PcCardTest, ReopenReleasesALineThatLentThePort) {
  LineDiscovery lines(h.ctx);
  // A separate Protocols object, given the line discovery, which it has to release before the
  // reopen.
  Protocols withLines(h.ctx, h.link, validator, &lines);
  // A line held open with its pass-through call.
  HLINEAPP app = 0;
  uint32_t count = 0;
  h.telephony.devices.push_back({});
  ASSERT_EQ(h.telephony.lineInitialize(&app, "t", &count), 0);
  lines.m_hLineApp = app;
  HLINE hLine = 0;
  ASSERT_EQ(h.telephony.lineOpen(app, 0, &hLine, 0x10004, 0, 0, 1, 0x10, nullptr), 0);
  HCALL hCall = 0;
  ASSERT_GE(h.telephony.lineMakeCall(hLine, &hCall, nullptr, 0, nullptr), 0);
  // Marks the line as open and holding the call, as the line discovery would.
  doc.m_bLineOpen = 1;
  doc.m_bWin98OrNT = 0;
  doc.m_hLine = hLine;
  doc.m_hCall = hCall;
  modem.On("at-i3\r\n", "\r\nVersion 3.20\r\n\r\nOK\r\n");
  h.telephony.calls.clear();
  EXPECT_EQ(withLines.RunSingleModemDownload(), 0);
  // The call is dropped first, then the line closed, then the application shut down, in that
  // order.
  EXPECT_EQ(h.telephony.calls,
            (std::vector<std::string>{"lineDrop", "lineClose", "lineShutdown"}));
  EXPECT_EQ(doc.m_bLineOpen, 0);
}

// One bit-pump case: the family, the note to show, the second line of the revision answer, and
// whether the note box is expected.
struct BitPump {
  int family;
  std::string message;
  std::string secondLine;
  bool shown;
};

class BitPumpTest : public SingleModemTest, public ::testing::WithParamInterface<BitPump> {};

TEST_P(BitPumpTest, NoteShownOnlyForAPcCardWhoseSecondByteIsFour) {
  doc.m_nModemFamily = GetParam().family;
  doc.m_strBitPumpMessage = GetParam().message;
  // The revision answer's second line is "P4 pump" or "P3 pump"; only a '4' as its second byte may
  // show the note.
  modem.On("at-i3\r\n", "\r\nVersion 3.20\r\n" + GetParam().secondLine + "\r\n\r\nOK\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  const bool shown = !ui.boxes.empty() && ui.boxes.back().caption == "Upgrade Note";
  EXPECT_EQ(shown, GetParam().shown);
  if (shown) {
    EXPECT_EQ(ui.boxes.back().text, GetParam().message);
    EXPECT_EQ(ui.boxes.back().icon, MsgIcon::Exclamation);
  }
  const bool asked = modem.Count("at-i3\r\n") == 1;
  // The revision is asked only for a PC Card with a non-empty note.
  EXPECT_EQ(asked, GetParam().family == kFamilyPcCard && !GetParam().message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitPumpTest,
    ::testing::Values(BitPump{kFamilyPcCard, "Update the bit pump", "P4 pump", true},
                      BitPump{kFamilyPcCard, "Update the bit pump", "P3 pump", false},
                      BitPump{kFamilyPcCard, "", "P4 pump", false},
                      BitPump{kFamilyVeloma, "Update the bit pump", "P4 pump", false}));

TEST_F(SingleModemTest, UserCommandWaitsFifteenSecondsAndReopensForASingleRackModem) {
  int single = 1;
  // The flag is read through the pointer, so changing single later changes the next run.
  protocols.SetSingleRackModemFlag(&single);
  doc.m_strUserAtCommand = "AT&W0";
  modem.On("AT&W0\r\n", "OK\r\n");
  uint32_t doneAt = 0, commandAt = 0;
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    if (bytes.rfind("S7", 0) == 0) doneAt = h.clock.GetTickCount();
    if (bytes == "AT&W0\r\n") commandAt = h.clock.GetTickCount();
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(LogFrom("Waiting for modem to reset..."),
            (std::vector<std::string>{"Waiting for modem to reset...", "Sending User AT command",
                                      "Modem accepted User AT command",
                                      "Modem successfully programmed"}));
  // At least 15000 ms between the end record and the user command.
  EXPECT_GE(commandAt - doneAt, 15000u);
  EXPECT_EQ(port.closeCalls, 1);  // closed and opened again before the pause
  EXPECT_EQ(h.ports.opened.size(), 2u);
  EXPECT_FALSE(ui.Logged("Setting up modem port"));

  // Without the single-rack choice the port stays as it is.
  single = 0;
  port.closeCalls = 0;
  got.clear();
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(port.closeCalls, 0);
}

TEST_F(SingleModemTest, APortClosedForAReopenStaysClosedAfterAnAbort) {
  // The abort comes during the pause after the port was closed: opening it again would raise
  // DTR, and nothing more may be said to the modem.
  struct Case {
    int family;
    int singleRackModem;
    const char* notSent;
  };
  // A PC Card without " SUCCESSFUL" reopens for the revision; a single-rack Veloma reopens before
  // the user command.
  for (const Case c : {Case{kFamilyPcCard, 0, "at-i3\r\n"},  // no " SUCCESSFUL": revision
                       Case{kFamilyVeloma, 1, "AT&W0\r\n"}}) {  // before the user command
    doc.m_nModemFamily = c.family;
    completion = c.family == kFamilyPcCard ? "Nothing\r\n" : "";
    protocols.SetSingleRackModemFlag(&c.singleRackModem);
    doc.m_strUserAtCommand = "AT&W0";
    doc.m_bAbortRequested = 0;
    h.ports.opened.clear();
    ui.onPump = [this] {
      // The abort is raised as soon as the port is closed, that is, in the pause before it would
      // be opened again.
      if (!doc.m_hPort) doc.m_bAbortRequested = 1;
    };
    EXPECT_EQ(protocols.RunSingleModemDownload(), 1) << c.family;
    ui.onPump = nullptr;
    EXPECT_TRUE(h.ports.opened.empty()) << c.family;
    EXPECT_FALSE(doc.m_hPort) << c.family;
    EXPECT_EQ(modem.Count(c.notSent), 0) << c.family;
    // Reopens COM1 for the next case.
    h.Open("COM1");  // as the next run's set-up leaves it
  }
}

TEST_F(SingleModemTest, SmallImagesKeepTheModemsEarlyAnswersAndStepTheBarByTheByte) {
  // 180 bytes: nothing is read during the transfer, so an answer that comes while the image
  // is still going out is there for the completion wait.
  image = sim::MakeSRecordImage(40, 16, 5);
  ASSERT_LE(image.size(), 200u);
  SetImage("v90.s37", image);
  modem.onLine = [&](const std::string& line) {
    if (line == Lines(image)[1]) modem.Reply("Erasing\r\nProgramming\r\nComplete\r\n", 1);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);

  // Under 100 bytes the bar moves with every byte read.
  image = "S1050000AA55FC\r\nS9030000FC\r\n";
  SetImage("v90.s37", image);
  ui.progressPercentTexts.clear();
  modem.onLine = [&](const std::string& line) {
    if (line.rfind("S9", 0) == 0) modem.Reply("Erasing\r\nProgramming\r\nComplete\r\n", 1);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  // The position set to 0 first, then one step a byte.
  EXPECT_EQ(ui.progressPercentTexts.size(), 1 + image.size());
}

TEST_F(SingleModemTest, AnEarlyAnswerOfABigImageIsDrainedAway) {
  modem.onLine = [&](const std::string& line) {
    // The same early answer from the full-size image is drained during the transfer, so the
    // completion wait finds nothing and the run fails.
    if (line == Lines(image)[1]) modem.Reply("Erasing\r\nProgramming\r\nComplete\r\n", 1);
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
}

TEST_F(SingleModemTest, OverlongLineGoesOutInPiecesWithNothingLost) {
  // A 3006-byte line between the first line of the normal image and an S7 end record.
  const std::string longLine = "S3" + std::string(3000, 'A') + "\r\n";
  image = Lines(image).front() + longLine + "S70500000000FA\r\n";
  SetImage("v90.s37", image);
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(port.written.substr(port.written.size() - image.size()), image);
  // No single write call is over 1024 bytes, and the tail of the port's bytes is the whole image
  // unchanged.
  for (const auto& call : port.writeCalls) EXPECT_LE(call.size(), 1024u);
}

TEST_F(SingleModemTest, AbortInTheTransferFailsWithoutWaitingOutTheTimeouts) {
  uint32_t abortedAt = 0;
  ui.onPump = [&] {
    // The abort is raised once more than a third of the image has reached the modem.
    if (!abortedAt && got.size() > image.size() / 3) {
      doc.m_bAbortRequested = 1;
      abortedAt = h.clock.GetTickCount();
    }
  };
  EXPECT_EQ(protocols.RunSingleModemDownload(), 1);
  ASSERT_NE(abortedAt, 0u);
  // The run ends within 100 ms of the abort, without waiting out the time-outs.
  EXPECT_LT(h.clock.GetTickCount() - abortedAt, 100u);
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(passes, 0);
}

TEST_F(SingleModemTest, UpgradeExecutableRewindsToTheImageOffset) {
  // A fixture helper that serves the image from an upgrade executable; a line refused once forces
  // a retry.
  UseUpgradeExecutable("", image);
  RefuseLine(Lines(image)[8], 1, "ERROR\r\n");
  EXPECT_EQ(protocols.RunSingleModemDownload(), 0);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(got, image);
  // Neither a 'P' nor "ZEFRA" went out, and the modem got exactly the image. So both passes,
  // including the retry, sent only the image.
  EXPECT_EQ(port.written.find('P'), std::string::npos);
  EXPECT_EQ(port.written.find("ZEFRA"), std::string::npos);
}

}  // namespace
}  // namespace zefra::test
