// Downloads against simulated modems that misbehave: no run may end as a success without the
// modem's word for it, and none may go on talking to the modem once it has failed or been
// aborted.
#include <algorithm>
#include <chrono>
#include <thread>

#include "PtyFixture.h"

namespace zefra::test {
namespace {

class PtyFaultTest : public PtyDownloadTest {
 protected:
  // A pseudo-terminal takes a whole image at once, where a serial line takes a line in a few
  // milliseconds: a front end that spends a little time on its events each line keeps the
  // host at a line's pace, so that what the modem says during the image comes while the
  // image goes out.
  void PaceLikeASerialLine() {
    h->ui.onPump = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
  }
  size_t Count(const std::string& line) const {
    return static_cast<size_t>(std::count(h->ui.logLines.begin(), h->ui.logLines.end(), line));
  }
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : h->ui.logLines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  bool ModemGot(size_t modem, const std::string& command) {
    const auto c = sim.Modem(modem).Commands();
    return std::find(c.begin(), c.end(), command) != c.end();
  }
};

TEST_F(PtyFaultTest, VelomaAtAManualRateRequestsItsDownloadAtThatRate) {
  // A modem that flashes only at its configured rate: the request must go out at that rate,
  // never as an empty write followed by the 19,200 bps fallback.
  struct Case {
    int baudIndex;
    const char* rate;
  };
  for (const Case c : {Case{11, "38400"}, Case{12, "57600"}}) {
    StartModems("veloma", 1, {{"flash-rate", c.rate}});
    SetUpHost(kFamilyVeloma, 0, c.baudIndex);
    const std::string image = sim::MakeSRecordImage(600, 32, 20);
    SetImage(image);
    EXPECT_EQ(protocols->RunSingleModemDownload(), 0) << c.rate;
    EXPECT_EQ(ReadAll(Got(1)), image) << c.rate;
    EXPECT_EQ(sim.Modem(0).Commands(), (std::vector<std::string>{"at&f", "at&f", "at%rom"}))
        << c.rate;
    EXPECT_FALSE(h->ui.Logged("Resetting baud rate to 19,200bps")) << c.rate;
  }
}

TEST_F(PtyFaultTest, ErrorDuringTheImageIsAFailedLine) {
  // The modem answers "ERROR" after image line 5 and drops the image, in the first K passes.
  struct Case {
    const char* family;
    int code;
    const char* errorTimes;
    int result;
  };
  const Case cases[] = {
      {"pccard", kFamilyPcCard, "1", 0},  // the retry sends the whole image again
      {"veloma", kFamilyVeloma, "1", 0},
      {"pccard", kFamilyPcCard, "3", 1},  // the third failed line ends the run
      {"veloma", kFamilyVeloma, "3", 1},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.family) + " error-times=" + c.errorTimes;
    StartModems(c.family, 1, {{"error-at-line", "5"}, {"error-times", c.errorTimes}});
    SetUpHost(c.code);
    PaceLikeASerialLine();
    const std::string image = sim::MakeSRecordImage(8000, 32, 21);
    SetImage(image);
    EXPECT_EQ(protocols->RunSingleModemDownload(), c.result) << what;
    if (c.result == 0) {
      EXPECT_EQ(ReadAll(Got(1)), image) << what;
      EXPECT_EQ(LinesStartingWith("Retry: "),
                std::vector<std::string>{"Retry: Sending new firmware fw.s37 to modem"})
          << what;
      EXPECT_EQ(Count("Modem accepted download request"), 2u) << what;
      EXPECT_EQ(h->ui.logLines.back(), "Modem successfully programmed") << what;
    } else {
      EXPECT_EQ(LinesStartingWith("Retry: ").size(), 2u) << what;
      EXPECT_EQ(Count("Modem failed firmware upgrade!"), 1u) << what;
      EXPECT_TRUE(h->ui.Logged("Received ERROR sending firmware upgrade file")) << what;
      EXPECT_FALSE(h->ui.Logged("Modem successfully programmed")) << what;
      EXPECT_FALSE(ModemGot(0, "at-i3")) << what;  // no revision taken as proof
    }
  }
}

TEST_F(PtyFaultTest, PramondRetryOnAPacedLineReachesTheMonitorPastTheCutLine) {
  // On a line that carries the bytes at its rate the queue still holds image lines when the
  // monitor says "ERROR"; they are thrown away, and the monitor is left the start of a line
  // that the request sent again must not complete. The image is longer than what the
  // pseudo-terminal holds, so that the error comes while the image still goes out.
  adjustModem = [](sim::ModemOptions& o) { o.paced = true; };
  StartModems("pramond", 1, {{"error-at-line", "300"}, {"block-lines", "200"}});
  SetUpHost(kFamilyPramond);
  const std::string image = sim::MakeSRecordImage(48000, 32, 29);  // 1,500 lines
  SetImage(image);
  EXPECT_EQ(protocols->RunBootPromptDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  const auto commands = sim.Modem(0).Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "at{a}"), 2);
}

// An "ERROR" for the image's last line comes after the transfer, while the completion is
// awaited: the modem refused the image, and no revision answer may stand in for its word.
TEST_F(PtyFaultTest, PcCardErrorAfterTheLastLineIsNeverTakenForSuccess) {
  const std::string image = sim::MakeSRecordImage(8000, 32, 21);
  const auto lines = std::count(image.begin(), image.end(), '\n');
  StartModems("pccard", 1,
              {{"error-at-line", std::to_string(lines)}, {"error-times", "9"}});
  SetUpHost(kFamilyPcCard);
  PaceLikeASerialLine();
  SetImage(image);
  EXPECT_EQ(protocols->RunSingleModemDownload(), 1);
  EXPECT_EQ(Count("Modem failed firmware upgrade!"), 1u);
  EXPECT_FALSE(h->ui.Logged("Modem successfully programmed"));
  EXPECT_FALSE(ModemGot(0, "at-i3"));
}

TEST_F(PtyFaultTest, VelomaCompleteBeforeErasingEndsTheWaitsAsCompleted) {
  StartModems("veloma", 1, {{"complete-early", "1"}});
  SetUpHost(kFamilyVeloma);
  const std::string image = sim::MakeSRecordImage(600, 32, 22);
  SetImage(image);
  EXPECT_EQ(protocols->RunSingleModemDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  EXPECT_EQ(h->ui.logLines.back(), "Modem successfully programmed");
  EXPECT_TRUE(h->ui.boxes.empty());
}

TEST_F(PtyFaultTest, RackPortWhoseCompleteComesEarlyHasCompleted) {
  // The second modem of the rack says "Complete" ahead of "Erasing" and "Programming".
  StartModems("calvent", 3, {}, {{2, {{"complete-early", "1"}}}});
  SetUpHost(kFamilyCalvent, 3);
  const std::string image = sim::MakeSRecordImage(600, 32, 28);
  SetImage(image);
  EXPECT_EQ(protocols->RunRackDownload(), 0);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadAll(Got(n)), image) << n;
  EXPECT_EQ(LinesStartingWith("Korvo Calvent on COM"),
            (std::vector<std::string>{"Korvo Calvent on COM1", "Korvo Calvent on COM2",
                                      "Korvo Calvent on COM3",
                                      "Korvo Calvent on COM1 upgrade successful",
                                      "Korvo Calvent on COM2 upgrade successful",
                                      "Korvo Calvent on COM3 upgrade successful"}));
  EXPECT_TRUE(h->ui.Logged("Modems EEPROM erasing..."));
  EXPECT_EQ(h->ui.logLines.back(), "All Calvent rack modems successfully programmed");
}

TEST_F(PtyFaultTest, RackPortThatAnswersErrorFailsThoughItCompletes) {
  // The second modem answers "ERROR" where it should report erasing, then "Complete".
  StartModems("calvent", 3, {}, {{2, {{"error-at", "erasing"}}}});
  SetUpHost(kFamilyCalvent, 3);
  SetImage(sim::MakeSRecordImage(600, 32, 30));
  EXPECT_EQ(protocols->RunRackDownload(), 1);
  EXPECT_EQ(LinesStartingWith("Korvo Calvent on COM2 upgrade"),
            std::vector<std::string>{"Korvo Calvent on COM2 upgrade unsuccessful"});
  EXPECT_EQ(h->ui.logLines.back(), "Some Calvent rack modems failed firmware upgrade!");
  ASSERT_EQ(h->ctx.trail.dropped.size(), 1u);
  EXPECT_EQ(h->ctx.trail.dropped[0].port, "COM2");
}

TEST_F(PtyFaultTest, TessinSendsNothingAfterItsFailureReport) {
  // The modem hangs up in the middle of the firmware: every later line fails, the two
  // retries fail, and the failure report ends the download.
  StartModems("tessin", 1, {{"hangup-at-line", "40"}});
  SetUpHost(kFamilyTessin);
  PaceLikeASerialLine();
  dir.Write("ld.s37", sim::MakeSRecordImage(300, 16, 23, "\r\n", "loader"));
  h->doc.m_strLoadModuleFile = "ld.s37";
  SetImage(sim::MakeSRecordImage(5000, 32, 24));
  EXPECT_EQ(protocols->RunLoaderDownload(), 1);
  EXPECT_TRUE(sim.Modem(0).HungUp());
  const auto& log = h->ui.logLines;
  const auto report = std::find(log.begin(), log.end(), "Modem failed firmware upgrade!");
  ASSERT_NE(report, log.end());
  EXPECT_EQ(Count("Modem failed firmware upgrade!"), 1u);
  EXPECT_EQ(LinesStartingWith("Retry: "),
            (std::vector<std::string>{"Retry: Sending new firmware fw.s37 to modem",
                                      "Retry: Retry: Sending new firmware fw.s37 to modem"}));
  for (auto l = report; l != log.end(); ++l) EXPECT_NE(l->rfind("Retry: ", 0), 0u) << *l;
  EXPECT_EQ(h->ui.BoxTexts().size(), 1u);  // the failure box, once
}

TEST_F(PtyFaultTest, NothingMoreHappensOnTheLineAfterAnAbort) {
  auto abortWhen = [this](std::function<bool()> condition) {
    h->ui.onPump = [this, condition] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (condition()) h->doc.m_bAbortRequested = 1;
    };
  };
  auto afterLines = [this](int lines) {
    auto n = std::make_shared<int>(0);
    return [this, n, lines] {
      return h->ui.Logged("Sending new firmware fw.s37 to modem") && ++*n > lines;
    };
  };
  const std::string image = sim::MakeSRecordImage(6000, 32, 25);

  // Aborted while the Veloma modem keeps silent about its download request: no 19,200 bps
  // fallback.
  adjustModem = [](sim::ModemOptions& o) { o.faults.ignore.insert("at%rom"); };
  StartModems("veloma");
  SetUpHost(kFamilyVeloma);
  SetImage(image);
  abortWhen([this] { return ModemGot(0, "at%rom"); });
  EXPECT_EQ(protocols->RunSingleModemDownload(), 1);
  EXPECT_FALSE(h->ui.Logged("Resetting baud rate to 19,200bps"));
  EXPECT_FALSE(ModemGot(0, "at!flash"));
  adjustModem = nullptr;

  // The same for the rack.
  adjustModem = [](sim::ModemOptions& o) { o.faults.ignore.insert("at%rom"); };
  StartModems("calvent", 2);
  SetUpHost(kFamilyCalvent, 2);
  SetImage(image);
  abortWhen([this] { return ModemGot(1, "at%rom"); });
  EXPECT_EQ(protocols->RunRackDownload(), 1);
  EXPECT_FALSE(h->ui.Logged("Resetting baud rate to 19,200bps"));
  adjustModem = nullptr;

  // Aborted in the middle of a PC Card's image: its port is not reopened to ask for the
  // revision.
  StartModems("pccard");
  SetUpHost(kFamilyPcCard);
  SetImage(image);
  abortWhen(afterLines(20));
  const SerialPort* port = h->doc.m_hPort.get();
  EXPECT_EQ(protocols->RunSingleModemDownload(), 1);
  EXPECT_EQ(h->doc.m_hPort.get(), port);
  EXPECT_FALSE(ModemGot(0, "at-i3"));

  // Aborted in the middle of a Tessin firmware: no second pass.
  StartModems("tessin");
  SetUpHost(kFamilyTessin);
  dir.Write("ld.s37", sim::MakeSRecordImage(300, 16, 26, "\r\n", "loader"));
  h->doc.m_strLoadModuleFile = "ld.s37";
  SetImage(image);
  abortWhen(afterLines(20));
  EXPECT_EQ(protocols->RunLoaderDownload(), 1);
  EXPECT_TRUE(LinesStartingWith("Retry: ").empty());

  // Aborted while the rack modems reset before the user AT command: the ports stay as they
  // are.
  StartModems("calvent", 2);
  SetUpHost(kFamilyCalvent, 2);
  h->doc.m_strUserAtCommand = "ATS0=1";
  SetImage(image);
  abortWhen([this] { return h->ui.Logged("Waiting for modems to reset..."); });
  const SerialPort* rackPort = h->doc.m_ahRackPort[0].get();
  EXPECT_EQ(protocols->RunRackDownload(), 1);
  EXPECT_EQ(h->doc.m_ahRackPort[0].get(), rackPort);
  EXPECT_FALSE(h->ui.Logged("Sending User AT command"));
}

TEST_F(PtyFaultTest, AnAbortInAWaitSaysNothingAboutTheModem) {
  // The close request comes while the modem is silent about its reset or the boot prompt:
  // nobody heard the modem fail, so nothing says it did.
  struct Case {
    const char* family;
    int code;
    const char* silentOn;  // the command the abort comes after
    int rackPorts;
  };
  for (const Case& c : {Case{"tessin", kFamilyTessin, "at&f", 0},
                        Case{"veloma", kFamilyVeloma, "at&f", 0},
                        Case{"calvent", kFamilyCalvent, "at&f", 2},
                        Case{"pramond", kFamilyPramond, "atz", 0},
                        Case{"pramond", kFamilyPramond, "atgboot5", 0}}) {
    const std::string what = std::string(c.family) + " " + c.silentOn;
    adjustModem = [&c](sim::ModemOptions& o) { o.faults.ignore.insert(c.silentOn); };
    StartModems(c.family, c.rackPorts ? c.rackPorts : 1);
    adjustModem = nullptr;
    SetUpHost(c.code, c.rackPorts);
    dir.Write("ld.s37", sim::MakeSRecordImage(300, 16, 29, "\r\n", "loader"));
    h->doc.m_strLoadModuleFile = "ld.s37";
    SetImage(sim::MakeSRecordImage(600, 32, 30));
    // Once the modem has the command: the wait would otherwise sleep out its time-out.
    h->ui.onPump = [this, &c] {
      if (sim.Modem(0).WaitForCommand(c.silentOn, 200)) h->doc.m_bAbortRequested = 1;
    };
    const int r = c.code == kFamilyTessin    ? protocols->RunLoaderDownload()
                  : c.code == kFamilyCalvent ? protocols->RunRackDownload()
                  : c.code == kFamilyPramond ? protocols->RunBootPromptDownload()
                                             : protocols->RunSingleModemDownload();
    EXPECT_EQ(r, 1) << what;
    for (const auto& l : h->ui.logLines) {
      EXPECT_EQ(l.find("Unable to reset"), std::string::npos) << what;
      EXPECT_EQ(l.find("reset failed"), std::string::npos) << what;
      EXPECT_EQ(l.find("failed download request"), std::string::npos) << what;
    }
    for (const auto& b : h->ui.boxes) EXPECT_NE(b.caption, "Reset") << what;
  }
}

TEST_F(PtyFaultTest, RackPortsClosedForTheirReopenStayClosedAfterAnAbort) {
  // The abort comes during the pause of the reopen before the user AT command, after the
  // ports were closed: opening them would raise DTR on every modem.
  StartModems("calvent", 2);
  SetUpHost(kFamilyCalvent, 2);
  h->doc.m_strUserAtCommand = "ATS0=1";
  SetImage(sim::MakeSRecordImage(600, 32, 31));
  h->ui.onPump = [this] {
    if (!h->doc.m_ahRackPort[0]) h->doc.m_bAbortRequested = 1;
  };
  EXPECT_EQ(protocols->RunRackDownload(), 1);
  EXPECT_FALSE(h->doc.m_ahRackPort[0]);
  EXPECT_FALSE(h->doc.m_ahRackPort[1]);
  EXPECT_EQ(h->doc.m_bPortOpen, 0);
}

TEST_F(PtyFaultTest, AStrayOkBeforeTheUserCommandIsNoAnswerToIt) {
  // The modem says "OK" unasked just after it started its code, and never answers the user
  // AT command sent after the pause.
  adjustModem = [](sim::ModemOptions& o) {
    o.faults.stray = true;
    o.faults.strayOn = "atgm";
    o.faults.strayDelayMs = 5;
    o.faults.ignore.insert("ats0=1");
  };
  StartModems("pramond");
  SetUpHost(kFamilyPramond);
  h->doc.m_strUserAtCommand = "ATS0=1";
  SetImage(sim::MakeSRecordImage(600, 32, 32));
  // Waiting on for the real answer would take its whole time-out: once the modem has the
  // command and the wait for its answer has found nothing to read, the run is aborted.
  bool atModem = false;
  h->ui.onPump = [this, &atModem] {
    if (!h->ui.Logged("Sending User AT command")) return;
    if (atModem) h->doc.m_bAbortRequested = 1;
    else atModem = sim.Modem(0).WaitForCommand("ats0=1", 100);
  };
  EXPECT_EQ(protocols->RunBootPromptDownload(), 1);
  EXPECT_TRUE(atModem);
  EXPECT_FALSE(h->ui.Logged("Modem accepted User AT command"));
}

TEST_F(PtyFaultTest, PramondLogsTheBlockReportsThatComeAfterTheImage) {
  // On a line the port's queue still holds the end of the image when the last write
  // returns: the monitor reports those blocks while programming is awaited.
  adjustModem = [](sim::ModemOptions& o) { o.paced = true; };
  StartModems("pramond", 1, {{"block-lines", "30"}});
  SetUpHost(kFamilyPramond);
  const std::string image = sim::MakeSRecordImage(9600, 32, 33);
  SetImage(image);
  const int lines = static_cast<int>(std::count(image.begin(), image.end(), '\n'));
  const int blocks = (lines + 29) / 30;
  EXPECT_EQ(protocols->RunBootPromptDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  std::vector<std::string> expected;
  for (int b = 1; b <= blocks; ++b) {
    expected.push_back("Erasing block number " + std::to_string(b));
    expected.push_back("Block number " + std::to_string(b) + " erased successfully");
  }
  std::vector<std::string> logged;
  for (const auto& l : h->ui.logLines)
    if (l.find("lock number") != std::string::npos) logged.push_back(l);
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(h->ui.logLines.back(), "Modem firmware successfully booted");
}

TEST_F(PtyFaultTest, PramondCountsEveryBlockReportOfARead) {
  // The end of one report and the whole next one come in one read.
  StartModems("pramond", 1, {{"joined-reports", "1"}, {"block-lines", "40"}});
  SetUpHost(kFamilyPramond);
  const std::string image = sim::MakeSRecordImage(4800, 32, 27);  // 152 lines: 4 blocks
  SetImage(image);
  h->ui.onPump = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  EXPECT_EQ(protocols->RunBootPromptDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  std::vector<std::string> blocks;
  for (const auto& l : h->ui.logLines)
    if (l.find("lock number") != std::string::npos) blocks.push_back(l);
  EXPECT_EQ(blocks, (std::vector<std::string>{
                        "Erasing block number 1", "Block number 1 erased successfully",
                        "Erasing block number 2", "Block number 2 erased successfully",
                        "Erasing block number 3", "Block number 3 erased successfully",
                        "Erasing block number 4", "Block number 4 erased successfully"}));
}

}  // namespace
}  // namespace zefra::test
