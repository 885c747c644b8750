// The Tessin download on the fake port: a scripted loader that takes the module, asks for
// the firmware, and answers the flush line.
#include <filesystem>

#include "ProtocolFixture.h"

namespace zefra::test {
namespace {

const std::string kFlush = "ffffffffffffffffffffffffffffffff\r\r\n";
const std::string kModem = "Korvo V.90 on COM1";

class LoaderDownloadTest : public ProtocolTest {
 protected:
  LoaderDownloadTest() {
    doc.m_nModemFamily = kFamilyTessin;
    loader = sim::MakeSRecordImage(300, 16, 7, "\r\n", "loader");
    firmware = sim::MakeSRecordImage(3000, 32, 9);
    SetLoader("loader.s37", loader);
    SetImage("fw.s37", firmware);
    modem.On("at&f\r\n", "OK\r\n");
    modem.On("AT&f\r\n", "OK\r\n");
    modem.On("at**0\r\n", "Download initiated ..\r\n");
    modem.onLine = [this](const std::string& line) { Take(line); };
  }

  // The loader's side: the module until its last byte, then the firmware until its last
  // line; the flush line starts the firmware over.
  void Take(const std::string& line) {
    if (inLoader) {
      loaderGot += line;
      if (loaderGot.size() + flashCodeEarlyBy >= loader.size()) {
        inLoader = false;
        modem.Reply("Download flash code ..\r\n", 50);
      }
      return;
    }
    // A loader that meets the first record again starts over.
    if (line == Lines(firmware).front()) firmwareGot.clear();
    if (line == kFlush) {
      firmwareGot.clear();
      if (answerFlush) modem.Reply("Download ERROR, Re-Load\r\n", 5);
      return;
    }
    firmwareGot += line;
    if (firmwareGot == firmware) {
      ++firmwarePasses;
      if (silentPasses > 0) --silentPasses;
      else modem.Reply("Device successfully programmed\r\n", 100);
      firmwareGot.clear();
    }
  }

  // Refuses every offer of `line` for `times` writes (each write offers it until its
  // deadline).
  void RefuseLine(const std::string& line, int times) {
    port.acceptHook = [this, line, times, inWrite = false, left = times](
                          const std::string& offered) mutable -> int {
      if (offered == line && left > 0) {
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

  std::vector<std::string> FirmwareLines() const { return Lines(firmware); }

  // A modem that answers the requests only, with the module file cut to `size` bytes as the
  // download is requested: the image then ends before its counted length.
  void ShrinkModuleAtRequest(ScriptedModem& side, uintmax_t size) {
    side.clock = &h.clock;
    side.On("at&f\r\n", "OK\r\n");
    side.On("AT&f\r\n", "OK\r\n");
    side.On("at**0\r\n", "Download initiated ..\r\n");
    port.onWrite = [this, size, inner = port.onWrite](const std::string& bytes) {
      if (bytes == "at**0\r\n" && std::filesystem::file_size(dir.path() + "/loader.s37") > 0)
        std::filesystem::resize_file(dir.path() + "/loader.s37", size);
      inner(bytes);
    };
  }

  std::string loader, firmware, loaderGot, firmwareGot;
  bool inLoader = true;
  size_t flashCodeEarlyBy = 0;
  bool answerFlush = true;
  int silentPasses = 0;
  int firmwarePasses = 0;
  int refusedWrites = 0;
};

TEST_F(LoaderDownloadTest, ProgramsTheModemAndLogsEachStep) {
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  EXPECT_EQ(loaderGot, loader);
  EXPECT_EQ(firmwarePasses, 1);
  EXPECT_EQ(ui.logLines, (std::vector<std::string>{
                             "Resetting " + kModem, kModem + " reset ok",
                             "Issued download request to modem", "Modem accepted download request",
                             "Sending loader module loader.s37 to modem",
                             "Modem accepted loader module", "Sending new firmware fw.s37 to modem",
                             "Modem successfully programmed"}));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(protocols.m_bFailureReported, 0);
  // The window came and went; the bar ended at 100% of the firmware.
  EXPECT_FALSE(ui.progressOpen);
  EXPECT_EQ(ui.progressDestroys, 1);
  EXPECT_EQ(ui.progressPercent, "100%");
  EXPECT_EQ(doc.m_strStatusText, "Sending new firmware fw.s37 to modem");
  // Nothing but the dialogue went to the modem.
  EXPECT_EQ(port.written, "at&f\r\nAT&f\r\nat**0\r\n" + loader + firmware);
}

struct UserCommandCase {
  std::string command;
  bool sent;
};

class LoaderUserCommandTest : public LoaderDownloadTest,
                              public ::testing::WithParamInterface<UserCommandCase> {};

TEST_P(LoaderUserCommandTest, SentOnlyWhenItSpellsAtInOneCase) {
  doc.m_strUserAtCommand = GetParam().command;
  modem.On(GetParam().command + "\r\n", "OK\r\n");
  uint32_t programmedAt = 0;
  modem.onLine = [this, &programmedAt](const std::string& line) {
    Take(line);
    if (firmwarePasses == 1 && !programmedAt) programmedAt = h.clock.GetTickCount();
  };
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  EXPECT_EQ(modem.Count(GetParam().command + "\r\n"), GetParam().sent ? 1 : 0);
  if (GetParam().sent) {
    EXPECT_EQ(LogFrom("Waiting for modem to program and reset..."),
              (std::vector<std::string>{"Waiting for modem to program and reset...",
                                        "Sending User AT command " + GetParam().command,
                                        "Modem accepted User AT command",
                                        "Modem successfully programmed"}));
    EXPECT_GE(h.clock.GetTickCount() - programmedAt, 15000u + 1000u);
  } else {
    EXPECT_EQ(ui.logLines.back(), "Modem successfully programmed");
    EXPECT_LT(h.clock.GetTickCount() - programmedAt, 15000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, LoaderUserCommandTest,
                         ::testing::Values(UserCommandCase{"", false},
                                           UserCommandCase{"At&w", false},
                                           UserCommandCase{"aT&w", false},
                                           UserCommandCase{"ATS0=1", true},
                                           UserCommandCase{"xat&w", true}));

TEST_F(LoaderDownloadTest, UnansweredUserCommandFailsTheRun) {
  doc.m_strUserAtCommand = "ATS0=1";
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  EXPECT_EQ(LogFrom("Modem failed user AT command"),
            (std::vector<std::string>{"Modem failed user AT command",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
  EXPECT_EQ(FailureBoxes(), 1);
}

struct EarlyFailure {
  const char* silentOn;  // the command the modem does not answer
  std::vector<std::string> lastLines;
  bool resetBox;
};

class LoaderEarlyFailureTest : public LoaderDownloadTest,
                               public ::testing::WithParamInterface<EarlyFailure> {};

TEST_P(LoaderEarlyFailureTest, EndsWithItsLinesAndOneReport) {
  // A fresh modem that keeps silent at the named step.
  port.onWrite = nullptr;
  ScriptedModem quiet(port);
  quiet.clock = &h.clock;
  for (const char* cmd : {"at&f\r\n", "AT&f\r\n", "at**0\r\n"}) {
    if (std::string(cmd) == GetParam().silentOn) break;
    quiet.On(cmd, std::string(cmd) == "at**0\r\n" ? "Download initiated ..\r\n" : "OK\r\n");
  }
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  std::vector<std::string> expected = GetParam().lastLines;
  expected.push_back("Modem failed firmware upgrade!");
  expected.push_back("Contact Korvo customer support at 555 0100");
  ASSERT_GE(ui.logLines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(ui.logLines.end() - expected.size(), ui.logLines.end()),
            expected);
  EXPECT_EQ(FailureBoxes(), 1);
  const bool resetBox = !ui.boxes.empty() && ui.boxes.front().caption == "Reset";
  EXPECT_EQ(resetBox, GetParam().resetBox);
  if (resetBox) {
    EXPECT_EQ(ui.boxes.front().text, "Unable to reset " + kModem);
    EXPECT_EQ(ui.boxes.front().icon, MsgIcon::None);
  }
  EXPECT_EQ(ui.progressDestroys, 0);  // never shown
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LoaderEarlyFailureTest,
    ::testing::Values(
        EarlyFailure{"at&f\r\n", {"Resetting " + kModem, "Unable to reset " + kModem}, true},
        EarlyFailure{"AT&f\r\n", {"Resetting " + kModem, kModem + " reset failed"}, false},
        EarlyFailure{"at**0\r\n", {kModem + " reset ok", "Issued download request to modem"},
                     false}));

TEST_F(LoaderDownloadTest, FailedFirmwareLineFlushesAndSendsTheImageAgain) {
  const std::string line = FirmwareLines()[10];
  RefuseLine(line, 1);
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  EXPECT_EQ(refusedWrites, 1);
  EXPECT_EQ(modem.Count(kFlush), 1);
  EXPECT_EQ(firmwarePasses, 1);  // the whole image after the flush
  EXPECT_TRUE(ui.Logged("Retry: Sending new firmware fw.s37 to modem"));
  EXPECT_EQ(ui.progressStatus, "Retry: Sending new firmware fw.s37 to modem");
  EXPECT_EQ(protocols.m_bFailureReported, 0);
  EXPECT_FALSE(ui.Logged("Receive ERROR sending data Upgrade firmware file"));
}

TEST_F(LoaderDownloadTest, UnansweredFlushIsSentTwiceAndTheSecondPassDecides) {
  answerFlush = false;
  RefuseLine(FirmwareLines()[3], 1);
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  // Two flush lines and the image again; without the re-load answer the completion answer
  // of that pass is not awaited, and the second pass sends the whole image once more.
  EXPECT_EQ(modem.Count(kFlush), 2);
  EXPECT_EQ(firmwarePasses, 2);
  EXPECT_TRUE(ui.Logged("Retry: Retry: Sending new firmware fw.s37 to modem"));
  EXPECT_EQ(Reports(), 0);
}

TEST_F(LoaderDownloadTest, ThirdFailureInTheFirstPassIsReportedAndNeverTurnsIntoSuccess) {
  RefuseLine(FirmwareLines()[5], 3);
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  // The fake counts a refusal when the next write comes: the third one is the last write.
  EXPECT_EQ(refusedWrites, 2);
  EXPECT_EQ(modem.Count(kFlush), 2);
  // Once the failure is reported, no second pass is sent.
  EXPECT_EQ(firmwarePasses, 0);
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(FailureBoxes(), 1);
  EXPECT_FALSE(ui.Logged("Retry: Retry: Retry: Sending new firmware fw.s37 to modem"));
  EXPECT_FALSE(ui.Logged("Modem successfully programmed"));
}

TEST_F(LoaderDownloadTest, NoCompletionAnswerSendsTheWholeFirmwareOnceMore) {
  silentPasses = 1;
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  EXPECT_EQ(firmwarePasses, 2);
  EXPECT_EQ(modem.Count(kFlush), 0);
  EXPECT_TRUE(ui.Logged("Retry: Sending new firmware fw.s37 to modem"));
  EXPECT_EQ(Reports(), 0);
}

TEST_F(LoaderDownloadTest, SecondPassRetriesAreLimitedToo) {
  silentPasses = 1;
  // The first pass goes through; in the second, the line fails three times.
  int pass = 0;
  const std::string line = FirmwareLines()[7];
  port.acceptHook = [&, inWrite = false, failures = 0](const std::string& offered) mutable {
    if (offered == FirmwareLines()[0] && !inWrite) ++pass;
    if (offered == line && pass >= 2 && failures < 3) {
      inWrite = true;
      return 0;
    }
    if (inWrite) {
      inWrite = false;
      ++failures;
    }
    return -1;
  };
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  EXPECT_EQ(modem.Count(kFlush), 2);
  EXPECT_EQ(LogFrom("Receive ERROR sending data Upgrade firmware file"),
            (std::vector<std::string>{"Receive ERROR sending data Upgrade firmware file"}));
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(FailureBoxes(), 1);
}

TEST_F(LoaderDownloadTest, FailedLastLoaderLineIsReportedEvenWhenTheModemCarriesOn) {
  const std::vector<std::string> lines = Lines(loader);
  RefuseLine(lines.back(), 1);
  flashCodeEarlyBy = lines.back().size();
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  EXPECT_EQ(modem.Count("at**0\r\n"), 1);  // no loader retry
  EXPECT_EQ(firmwarePasses, 1);
  EXPECT_EQ(LogFrom("Receive ERROR sending data Zefra Load Module File"),
            (std::vector<std::string>{"Receive ERROR sending data Zefra Load Module File",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
  EXPECT_EQ(FailureBoxes(), 1);
}

TEST_F(LoaderDownloadTest, ModuleThatEndsShortWithAFailedLineIsRetriedTwiceThenReported) {
  // The module file shrinks after it was opened: the image ends before its counted length,
  // which is when a failed loader line is retried.
  const std::vector<std::string> lines = Lines(loader);
  const std::string shortModule = lines[0] + lines[1] + lines[2];
  modem.onLine = nullptr;
  ScriptedModem loaderSide(port);
  ShrinkModuleAtRequest(loaderSide, shortModule.size());
  RefuseLine(lines[1], 3);
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  EXPECT_EQ(loaderSide.Count("at**0\r\n"), 3);
  EXPECT_EQ(refusedWrites, 3);
  const std::vector<std::string> retryLines = {"Firmware failed Zefra Load Module - Retrying",
                                               "Re-issued download request to modem",
                                               "Modem accepted download request",
                                               "Sending loader module loader.s37 to modem"};
  EXPECT_EQ(std::count(ui.logLines.begin(), ui.logLines.end(), retryLines[0]), 2);
  // The retry rebuilds the text: one "Retry: " however often.
  EXPECT_EQ(std::count(ui.progressStatuses.begin(), ui.progressStatuses.end(),
                       "Retry: Sending loader module loader.s37 to modem"),
            2);
  EXPECT_EQ(Reports(), 1);
  EXPECT_FALSE(ui.Logged("Modem accepted loader module"));
}

TEST_F(LoaderDownloadTest, LoaderRetryStartsOnALineOfItsOwn) {
  // The module ends short after its last line was cut: the modem holds the start of that
  // line, and the retry's first command must reach it as a command.
  const std::vector<std::string> lines = Lines(loader);
  const std::string shortModule = lines[0] + lines[1] + lines[2];
  modem.onLine = nullptr;
  ScriptedModem loaderSide(port);
  ShrinkModuleAtRequest(loaderSide, shortModule.size());
  CutLine(lines[2], 7);
  protocols.RunLoaderDownload();
  EXPECT_EQ(loaderSide.Count(lines[2].substr(0, 7) + "\r\n"), 1);  // the cut line, ended
  EXPECT_EQ(loaderSide.Count("at&f\r\n"), 2);                      // the reset, the retry's
  EXPECT_EQ(loaderSide.Count("at**0\r\n"), 2);
  EXPECT_EQ(port.purges.size(), 1u);  // what was queued of the module went
}

TEST_F(LoaderDownloadTest, EmptyModuleGoesStraightToTheFirmware) {
  loader.clear();
  SetLoader("loader.s37", "");
  modem.ClearRules();
  modem.On("at&f\r\n", "OK\r\n");
  modem.On("AT&f\r\n", "OK\r\n");
  modem.On("at**0\r\n", "Download initiated ..\r\nDownload flash code ..\r\n");
  inLoader = false;
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  EXPECT_EQ(port.written, "at&f\r\nAT&f\r\nat**0\r\n" + firmware);
  EXPECT_TRUE(ui.Logged("Modem accepted loader module"));
}

TEST_F(LoaderDownloadTest, UpgradeExecutableFeedsBothPiecesAndRewindsToTheFirmwareStart) {
  // A firmware whose last line has no line feed: the piece ends there, not in the block
  // behind it.
  firmware.pop_back();
  UseUpgradeExecutable(loader, firmware);
  RefuseLine(FirmwareLines()[2], 1);
  modem.onLine = [this](const std::string& line) { Take(line); };
  // The last line comes without its line feed, so the modem model sees it on the completion.
  port.onWrite = [&, inner = port.onWrite](const std::string& bytes) {
    inner(bytes);
    if (bytes == FirmwareLines().back()) {
      firmwareGot += bytes;
      if (firmwareGot == firmware) {
        ++firmwarePasses;
        modem.Reply("Device successfully programmed\r\n", 100);
      }
    }
  };
  EXPECT_EQ(protocols.RunLoaderDownload(), 0);
  EXPECT_EQ(loaderGot, loader);
  EXPECT_EQ(firmwarePasses, 1);
  EXPECT_EQ(port.written.find("ZEFRA"), std::string::npos);
  EXPECT_EQ(port.written.find('P'), std::string::npos);
  EXPECT_EQ(port.written.substr(port.written.size() - firmware.size()), firmware);
}

TEST_F(LoaderDownloadTest, AbortInTheTransferEndsAtOnceWithOneReport) {
  uint32_t abortedAt = 0;
  ui.onPump = [&] {
    if (!abortedAt && firmwareGot.size() > firmware.size() / 2) {
      doc.m_bAbortRequested = 1;
      abortedAt = h.clock.GetTickCount();
    }
  };
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  ASSERT_NE(abortedAt, 0u);
  EXPECT_LT(firmwareGot.size(), firmware.size());
  EXPECT_LT(h.clock.GetTickCount() - abortedAt, 100u);  // no wait ran its time-out
  EXPECT_EQ(Reports(), 1);
  EXPECT_FALSE(ui.progressOpen);
}

TEST_F(LoaderDownloadTest, MissingImageIsShownLoggedAndReported) {
  doc.m_strFirmwareFile = "nowhere.s37";
  EXPECT_EQ(protocols.RunLoaderDownload(), 1);
  const std::string text = "Could not open file " + dir.path() + "/nowhere.s37";
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, text);
  EXPECT_EQ(ui.boxes[0].caption, "File Open Error");
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui.logLines.front(), text);
  EXPECT_EQ(Reports(), 1);
  EXPECT_TRUE(port.written.empty());
}

}  // namespace
}  // namespace zefra::test
