// Pramond 56k on the fake port: a scripted boot monitor with its block-erase reports.
#include "ProtocolFixture.h"
#include "protocols/MonitorWatch.h"

namespace zefra::test {
namespace {

// Expected log lines such as "Resetting ..." and "Unable to reset ..." are built from this text,
// so it has to equal the name the run logs for the scripted modem.
const std::string kModem = "Korvo V.90 on COM1";

// Scripts a boot monitor. The rules answer the commands of a good run, and Take plays the monitor
// for each image line, with block reports, injected errors and the success reply.
class BootPromptTest : public ProtocolTest {
 protected:
  BootPromptTest() {
    doc.m_nModemFamily = kFamilyPramond;
    // Starting at 1 lets the first test see the run clear it, and the retry test see it set again
    // after an error.
    h.link.m_bSlowLink = 1;  // the run sets it to 0 itself
    image = sim::MakeSRecordImage(1600, 32, 21);
    // Lines splits the image so that Take can recognise its first line and tests can pick a line
    // such as lines[19], the twentieth.
    lines = Lines(image);
    SetImage("p56.s37", image);
    // Two rules answer atz. This one answers the reset at the start and the later one answers the
    // reset after programming; tests that call ClearRules script their own.
    modem.On("atz\r\n", "\r\nOK\r\n", 1, 1);  // the first reset, from command mode
    modem.On("atgboot5\r\n", "\r\nBoot>\r\n");
    modem.On("at{a}\r\n", "Prog HEX>\r\n");
    modem.On("atgm\r\n", "Starting Modem Code\r\n");
    modem.On("at&f1\r\n", "\r\nOK\r\n");
    modem.On("at&w\r\n", "\r\nOK\r\n");
    modem.On("atz\r\n", "\r\nOK\r\n");  // after programming
    // Every line the modem receives while the image goes out reaches Take, which makes the
    // monitor's replies depend on what was sent.
    modem.onLine = [this](const std::string& line) { Take(line); };
  }

  // The monitor: a block report at given lines (the text in pieces, as scripted), the end.
  void Take(const std::string& line) {
    // A new copy of the first line starts a fresh pass. got and count restart, so count is the
    // 1-based line number that the reports keys and errorAtLine refer to.
    if (line == lines.front()) {
      got.clear();
      count = 0;
    }
    got += line;
    ++count;
    auto report = reports.find(count);
    // Reports are sent only during one pass. By default passWithReports and pass are both 0, so
    // only the first pass reports, and the error test moves this to the second.
    if (report != reports.end() && pass == passWithReports)
      for (const auto& [delay, text] : report->second) modem.Reply(text, delay);
    if (count == errorAtLine && errors > 0) {
      --errors;
      modem.Reply(errorText, 0);
    }
    // Success needs the closing S7 line and a received copy equal to the image. "Program was
    // successful" and then "Boot>" follow with delays of 100 and 150.
    if (line.rfind("S7", 0) == 0 && got == image) {
      ++pass;
      ++completed;
      modem.Reply("Program was successful\r\n", 100);
      modem.Reply("Boot>\r\n", 150);
    } else if (line.rfind("S7", 0) == 0) {
      ++pass;
    }
  }

  std::string image, got;
  std::vector<std::string> lines;
  // image line number -> pieces (delay, text) the monitor sends after it
  std::map<int, std::vector<std::pair<uint32_t, std::string>>> reports;
  int count = 0, pass = 0, passWithReports = 0, completed = 0;
  int errorAtLine = 0, errors = 0;
  std::string errorText = "ERROR\r\n";
};

TEST_F(BootPromptTest, ProgramsThroughTheMonitorAndReportsEveryBlock) {
  reports[1] = {{0, "Erasing Block 1\r\n"}};
  reports[10] = {{0, "Erasing Block 2\r\n"}};
  reports[20] = {{0, "Erasing Block 3\r\n"}};
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  EXPECT_EQ(ui.logLines,
            (std::vector<std::string>{
                "Resetting " + kModem, "Modem reset ok", "Sending boot prompt request to modem",
                "Modem accepted boot prompt request", "Sending download request to modem",
                "Modem accepted download request", "Sending new firmware p56.s37 to modem",
                "Erasing block number 1", "Block number 1 erased successfully",
                "Erasing block number 2", "Block number 2 erased successfully",
                "Erasing block number 3", "Block number 3 erased successfully",
                "Programming modem...", "Modem Programming was successful...",
                "Received modem boot prompt...", "Booting modem software",
                "Modem firmware successfully booted"}));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(h.link.m_bSlowLink, 0);
  const std::string start = "atz\r\natgboot5\r\nat{a}\r\n";
  const std::string end = "atgm\r\nat&f1\r\nat&w\r\natz\r\n";
  // The port sees the commands and the image back to back, with nothing sent between them.
  EXPECT_EQ(port.written, start + image + end);
}

TEST_F(BootPromptTest, ModemAlreadyAtItsPromptGetsNoBootCommand) {
  modem.ClearRules();
  // A reset answered with "Boot>" means the monitor is already there, so atgboot5 must not be sent
  // and the step still logs acceptance.
  modem.On("atz\r\n", "\r\nBoot>", 1, 1);
  modem.On("at{a}\r\n", "Prog HEX>\r\n");
  modem.On("atgm\r\n", "Starting Modem Code\r\n");
  modem.On("at&f1\r\n", "OK\r\n");
  modem.On("at&w\r\n", "OK\r\n");
  modem.On("atz\r\n", "OK\r\n");
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  EXPECT_EQ(modem.Count("atgboot5\r\n"), 0);
  EXPECT_TRUE(ui.Logged("Modem accepted boot prompt request"));
  // No reports are scripted here, so any "erased successfully" line, including one for block 0,
  // would be invented by the run.
  EXPECT_FALSE(ui.Logged("Block number 0 erased successfully"));
  EXPECT_EQ(std::count_if(ui.logLines.begin(), ui.logLines.end(),
                          [](const std::string& l) {
                            return l.find("erased successfully") != std::string::npos;
                          }),
            0);  // no report, no erased line
}

TEST_F(BootPromptTest, ReportSplitOverTwoReadsIsStillRecognised) {
  // The second half comes while the next lines go out (each read takes a millisecond).
  port.msPerRead = 1;
  // "ock 1" comes 3 ms after "Erasing Bl". At 1 ms per read it lands in a later read than the
  // first half.
  reports[2] = {{0, "Erasing Bl"}, {3, "ock 1\r\n"}};
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  EXPECT_TRUE(ui.Logged("Erasing block number 1"));
  EXPECT_TRUE(ui.Logged("Block number 1 erased successfully"));
}

TEST_F(BootPromptTest, ErrorFromTheMonitorRestartsTheImageWithNumberingFromOne) {
  reports[1] = {{0, "Erasing Block 1\r\n"}};
  reports[12] = {{0, "Erasing Block 2\r\n"}};
  passWithReports = 0;
  errorAtLine = 20;
  errors = 1;
  // The error reply carries a block report as well, so a block 3 must not be counted from the
  // failed pass.
  errorText = "Erasing Block 3 ERROR\r\nBoot>\r\n";
  // The second pass: reports again.
  modem.onLine = [this](const std::string& line) {
    Take(line);
    if (count == 20 && pass == 0) passWithReports = 1, pass = 1;
  };
  std::vector<uint32_t> afterRetry;
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    // This records the time each S-record line is written during the retry, to check the spacing
    // that the slow link adds.
    if (pass == 1 && bytes.rfind("S3", 0) == 0) afterRetry.push_back(h.clock.GetTickCount());
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  EXPECT_EQ(modem.Count("at{a}\r\n"), 2);
  EXPECT_EQ(completed, 1);
  // Numbering starts again at 1 after the retry.
  const std::vector<std::string> after = LogFrom("Retry: Sending new firmware p56.s37 to modem");
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[1], "Erasing block number 1");
  EXPECT_EQ(h.link.m_bSlowLink, 1);
  // One millisecond of rest after every line now.
  for (size_t i = 1; i < afterRetry.size(); ++i) ASSERT_GE(afterRetry[i] - afterRetry[i - 1], 1u);
  EXPECT_EQ(Reports(), 0);
}

TEST_F(BootPromptTest, WhatIsQueuedOfAFailedImageIsDiscardedBeforeTheRetry) {
  errorAtLine = 20;
  errors = 1;
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  ASSERT_EQ(port.purges.size(), 1u);
  // After the line that brought the monitor's error, before the request sent again.
  EXPECT_NE(port.written.substr(0, port.purges[0]).find(lines[19]), std::string::npos);
  // Then the cut line's end, and the request.
  EXPECT_EQ(port.written.compare(port.purges[0], 9, "\r\nat{a}\r\n"), 0);
}

TEST_F(BootPromptTest, RetryRequestReachesTheMonitorOnALineOfItsOwn) {
  // The write of line 20 is cut short: the monitor holds the start of that line, and the
  // request sent again must not arrive as its end.
  CutLine(lines[19], 9, "ERROR\r\nBoot>\r\n");
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  // The cut start, closed by CR LF, reaches the modem once as a line of its own, so the resent
  // request arrives separately.
  EXPECT_EQ(modem.Count(lines[19].substr(0, 9) + "\r\n"), 1);  // the cut line, ended
  EXPECT_EQ(modem.Count("at{a}\r\n"), 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Reports(), 0);
}

TEST_F(BootPromptTest, RetryRequestTheMonitorRefusesEndsTheRunWithoutTheImage) {
  modem.ClearRules();
  modem.On("atz\r\n", "\r\nOK\r\n");
  modem.On("atgboot5\r\n", "\r\nBoot>\r\n");
  // Only the first download request is answered, so the retry's request goes unanswered.
  modem.On("at{a}\r\n", "Prog HEX>\r\n", 1, 1);  // the first request only
  errorAtLine = 20;
  errors = 1;
  EXPECT_EQ(protocols.RunBootPromptDownload(), 1);
  EXPECT_EQ(modem.Count("at{a}\r\n"), 2);
  // The image's first line went out once, so the run stopped before starting a second pass.
  EXPECT_EQ(modem.Count(lines.front()), 1);  // the image was not started again
  EXPECT_EQ(LogFrom("Modem failed download request command"),
            (std::vector<std::string>{"Modem failed download request command",
                                      "Received ERROR sending firmware upgrade file",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
  EXPECT_EQ(FailureBoxes(), 1);
}

TEST_F(BootPromptTest, AStrayOkIsNoAnswerToTheCommandsAfterTheStart) {
  // The modem said "OK" once more before each of the last commands, and never answers the
  // user AT command: only an answer that came after a command counts for it.
  doc.m_strUserAtCommand = "ATS0=1";
  modem.ClearRules();
  modem.On("atz\r\n", "\r\nOK\r\n", 1, 1);
  modem.On("atgboot5\r\n", "\r\nBoot>\r\n");
  modem.On("at{a}\r\n", "Prog HEX>\r\n");
  // From atgm on, every answer carries an extra "OK". A run that took a leftover "OK" as the
  // answer to the unanswered user command would wrongly succeed.
  modem.On("atgm\r\n", "Starting Modem Code\r\n\r\nOK\r\n");
  for (const char* command : {"at&f1\r\n", "at&w\r\n", "atz\r\n"})
    modem.On(command, "\r\nOK\r\n\r\nOK\r\n");
  EXPECT_EQ(protocols.RunBootPromptDownload(), 1);
  EXPECT_EQ(LogFrom("Sending User AT command"),
            (std::vector<std::string>{"Sending User AT command", "Modem failed user AT command",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
}

TEST_F(BootPromptTest, ThirdMonitorErrorEndsTheRun) {
  errorAtLine = 5;
  errors = 3;
  errorText = "No RX data timeout\r\n";
  EXPECT_EQ(protocols.RunBootPromptDownload(), 1);
  EXPECT_EQ(modem.Count("at{a}\r\n"), 3);
  EXPECT_EQ(LogFrom("Modem failed firmware upgrade!"),
            (std::vector<std::string>{"Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100",
                                      "Received ERROR sending firmware upgrade file"}));
  EXPECT_EQ(FailureBoxes(), 1);
}

// command is left without a rule. lastLines are the log lines expected just before the two closing
// failure lines.
struct SilentStep {
  const char* command;  // answered no more
  std::vector<std::string> lastLines;
};

class BootPromptSilentTest : public BootPromptTest,
                             public ::testing::WithParamInterface<SilentStep> {};

TEST_P(BootPromptSilentTest, AMissingAnswerFailsWithOnlyTheReport) {
  modem.ClearRules();
  const std::vector<std::pair<std::string, std::string>> script = {
      {"atz\r\n", "\r\nOK\r\n"}, {"atgboot5\r\n", "\r\nBoot>\r\n"}, {"at{a}\r\n", "Prog HEX>\r\n"},
      {"atgm\r\n", "Starting Modem Code\r\n"}, {"at&f1\r\n", "OK\r\n"}, {"at&w\r\n", "OK\r\n"}};
  // Leaving out the rule for one command makes it silent. The script has one atz rule, which
  // answers both resets when atz is not the silent step.
  for (const auto& [cmd, answer] : script)
    if (cmd != GetParam().command) modem.On(cmd, answer);
  EXPECT_EQ(protocols.RunBootPromptDownload(), 1);
  std::vector<std::string> expected = GetParam().lastLines;
  expected.push_back("Modem failed firmware upgrade!");
  expected.push_back("Contact Korvo customer support at 555 0100");
  ASSERT_GE(ui.logLines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(ui.logLines.end() - expected.size(), ui.logLines.end()),
            expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BootPromptSilentTest,
    ::testing::Values(
        SilentStep{"atz\r\n", {"Resetting " + kModem, "Unable to reset " + kModem}},
        SilentStep{"atgboot5\r\n",
                   {"Sending boot prompt request to modem", "Modem failed download request command"}},
        SilentStep{"at{a}\r\n",
                   {"Sending download request to modem", "Modem failed download request command"}},
        SilentStep{"atgm\r\n", {"Received modem boot prompt...", "Booting modem software"}},
        SilentStep{"at&f1\r\n", {"Received modem boot prompt...", "Booting modem software"}},
        SilentStep{"at&w\r\n", {"Received modem boot prompt...", "Booting modem software"}}));

TEST_F(BootPromptTest, UserCommandAfterASecond) {
  doc.m_strUserAtCommand = "ATS0=1";
  modem.On("ATS0=1\r\n", "OK\r\n");
  uint32_t lastReset = 0, command = 0;
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    if (bytes == "atz\r\n") lastReset = h.clock.GetTickCount();
    if (bytes == "ATS0=1\r\n") command = h.clock.GetTickCount();
    inner(bytes);
  };
  EXPECT_EQ(protocols.RunBootPromptDownload(), 0);
  // The user command must follow the last reset by at least one second and by less than 1.1
  // seconds.
  EXPECT_GE(command - lastReset, 1000u);
  EXPECT_LT(command - lastReset, 1100u);
  EXPECT_EQ(LogFrom("Sending User AT command"),
            (std::vector<std::string>{"Sending User AT command", "Modem accepted User AT command",
                                      "Modem successfully programmed and firmware booted"}));
  EXPECT_FALSE(ui.Logged("Waiting for modem to reset..."));
}

TEST(MonitorWatchTest, KeepsOnlyATailAndCountsBlocks) {
  MonitorWatch watch;
  const std::string noise(500, '.');
  // 500 bytes of noise do not stop a report split over the next two reads from being found.
  EXPECT_EQ(watch.Take(noise.data(), static_cast<uint32_t>(noise.size())), 0);
  EXPECT_EQ(watch.Take("Erasing B", 9), 0);
  // Take returns how many reports each read completed: block 7 finishes here.
  EXPECT_EQ(watch.Take("lock 7\r\n", 8), 1);
  // Block 8 and "ERROR" arrive in one read. The report is counted and the error is also kept as a
  // fault.
  EXPECT_EQ(watch.Take("Erasing Block 8\r\nERROR\r\n", 24), 1);
  EXPECT_TRUE(watch.Fault());  // an error in the same read as a report still counts
  EXPECT_EQ(watch.BlocksReported(), 2);
  // The end of one report, the whole next one and the start of a third in one read.
  EXPECT_EQ(watch.Take("Erasing Bl", 10), 0);
  const std::string joined = "ock 9\r\nErasing Block 10\r\nErasing Bl";
  // Block 9 finishes and block 10 is whole, so this read counts 2. The trailing "Erasing Bl" waits
  // for block 11.
  EXPECT_EQ(watch.Take(joined.data(), static_cast<uint32_t>(joined.size())), 2);
  EXPECT_EQ(watch.Take("ock 11\r\n", 8), 1);
  EXPECT_EQ(watch.BlocksReported(), 5);
  // Restart clears both the fault and the count, as needed before a retried pass.
  watch.Restart();
  EXPECT_FALSE(watch.Fault());
  EXPECT_EQ(watch.BlocksReported(), 0);
  EXPECT_EQ(watch.Take("No RX data time", 15), 0);
  EXPECT_FALSE(watch.Fault());
  // "No RX data timeout" counts as a fault only once its last piece has arrived.
  EXPECT_EQ(watch.Take("out\r\n", 5), 0);
  EXPECT_TRUE(watch.Fault());
}

}  // namespace
}  // namespace zefra::test
