// The engine composition on fakes: detection over the given ports, ports reached through a
// telephony line for the link, and a whole single-rack-modem run through the real protocols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/AppState.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "run/ZefraEngine.h"

namespace zefra::test {
namespace {

using Strings = std::vector<std::string>;

struct ZefraEngineTest : ::testing::Test {
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeTelephony tapi;
  Strings hooks;
  ZefraEngine engine{EngineContext{doc, app, ui, clock, ports, tapi},
                     RunHooks{[this] { hooks.push_back("save"); },
                              [this] { hooks.push_back("close"); }}};

  ZefraEngineTest() {
    ui.skipIdleTime = true;
    doc.m_nModemFamily = kFamilyVeloma;
    doc.m_strBrandName = "Korvo";
    doc.m_strProductName = "Veloma";
    doc.m_nBaudRateIndex = 14;
    doc.m_nParityIndex = 4;
    doc.m_bDetectRequested = 1;
  }
  FakeSerialPort& Modem(const std::string& name) {
    FakeSerialPort& p = ports.Add(name);
    p.AnswerOn("at&f\r\n", "OK\r\n");
    p.AnswerOn("ats0=0\r\n", "OK\r\n");
    return p;
  }
};

TEST_F(ZefraEngineTest, DetectionOnGivenPortsProbesOnlyThoseInTheirOrder) {
  Modem("COM1");
  Modem("COM2");
  Modem("COM5");
  tapi.devices = {FakeTelephony::Line("Korvo Systems Veloma USB 56K", "COM1")};
  engine.DetectModemsOnPorts({5, 2, 7});

  EXPECT_TRUE(tapi.calls.empty());  // no telephony lines with ports given
  EXPECT_EQ(ports.opened, (Strings{"COM5", "COM2", "COM7"}));
  EXPECT_EQ(doc.m_nPortCount, 2);
  EXPECT_EQ(doc.m_astrLineNames[0], "Unknown Modem on COM5");
  EXPECT_EQ(doc.m_astrLineNames[1], "Unknown Modem on COM2");
  EXPECT_EQ(doc.m_anPortActive[0], 5);
  EXPECT_EQ(doc.m_nPortOpenMode, 3);
  EXPECT_EQ(doc.m_bModemsDetected, 1);
  EXPECT_EQ(doc.m_bDetectRequested, 0);
  EXPECT_EQ(ui.probingNotices, 1);
}

TEST_F(ZefraEngineTest, NothingOnTheGivenPortsIsToldOnce) {
  engine.DetectModemsOnPorts({3});
  EXPECT_EQ(ui.BoxTexts(), Strings{"No modems found on system, Check power and cables"});
  EXPECT_EQ(doc.m_bModemsDetected, 0);
}

TEST_F(ZefraEngineTest, TheLinkReachesTheChosenLinesPortThroughLineDiscovery) {
  Modem("COM3");
  tapi.devices = {FakeTelephony::Line("Korvo Systems Tessin USB", "COM8"),
                  FakeTelephony::Line("Korvo Systems Veloma USB", "COM3")};
  engine.DetectModems();
  ASSERT_EQ(doc.m_nPortCount, 2);
  EXPECT_EQ(doc.m_nPortOpenMode, 4);

  doc.m_nSelectedModemIndex = 1;
  engine.Link().OpenModemPort();
  EXPECT_EQ(doc.m_bPortOpen, 1);
  EXPECT_EQ(doc.m_strPortName, "COM3");
  EXPECT_EQ(ports.opened, Strings{"COM3"});
}

TEST_F(ZefraEngineTest, OneRackModemRunsThroughTheProtocolsWithTheRunsFlag) {
  namespace fs = std::filesystem;
  const fs::path image = fs::temp_directory_path() / "zefra-engine-test-fw.s37";
  const std::string lines = "S00600004844521B\r\nS1130000000102030405060708090A0B0C0D0E0F74\r\n"
                            "S9030000FC\r\n";
  std::ofstream(image, std::ios::binary) << lines;

  doc.m_nModemFamily = kFamilyCalvent;
  doc.m_strProductName = "Calvent";
  doc.m_strFirmwareFile = image.string();
  doc.m_strUserAtCommand = "AT&W";
  FakeSerialPort& rack1 = Modem("COM1");
  FakeSerialPort& rack2 = Modem("COM2");
  (void)rack1;
  engine.DetectModemsOnPorts({1, 2});
  ASSERT_EQ(doc.m_nPortCount, 2);
  // Identification is not configured, so probing marks no rack modem; mark them as a rack
  // probe with identification rows would.
  doc.m_abRackPort[0] = doc.m_abRackPort[1] = 1;
  doc.m_bRackModemsPresent = 1;
  doc.m_bUpgradeInProgress = 1;

  rack2.AnswerOn("AT&f\r\n", "OK\r\n");
  rack2.AnswerOn("AT!FLASH\r\n", "Ready\r\n");
  rack2.AnswerOn("S9030000FC\r\n", "Erasing\r\nProgramming\r\nComplete\r\n");
  rack2.AnswerOn("AT&W\r\n", "OK\r\n");
  ui.chooseModemIndex = 1;
  engine.Run().OnRunUpgrade();
  fs::remove(image);

  EXPECT_EQ(doc.m_strOutcome,
            "Firmware upgrade successful\nPlease reset rack by turning power OFF and back ON!");
  EXPECT_NE(rack2.written.find(lines), std::string::npos);
  // The single download reopened the rack modem's port before the user command: it read
  // the run's single-rack flag.
  EXPECT_EQ(std::count(ports.opened.begin(), ports.opened.end(), "COM2"), 3);
  EXPECT_TRUE(ui.Logged("Modem successfully programmed"));
  EXPECT_EQ(hooks, Strings{});  // a single rack modem is not saved; no automatic close
  EXPECT_EQ(doc.m_nModemFamily, kFamilyCalvent);
  EXPECT_EQ(doc.m_bPortOpen, 0);
}

// The port set-up's own problems (a ZEFRA_PORTS entry left out) are told when a detection
// runs, and every detection tells a port that cannot be used afresh.
TEST_F(ZefraEngineTest, EachDetectionTellsThePortProblemsOnce) {
  ports.problems = {"ZEFRA_PORTS: \"COM99=\" left out: COM99: out of range (COM1 to COM65)"};
  ports.Fail("COM2", OpenFailure::Locked, "/dev/ttyS1: Permission denied", -1, false, "remedy");
  Modem("COM1");
  engine.DetectModemsOnPorts({1, 2});
  EXPECT_EQ(ui.logLines,
            (Strings{"ZEFRA_PORTS: \"COM99=\" left out: COM99: out of range (COM1 to COM65)",
                     "/dev/ttyS1: Permission denied; remedy"}));
  // Nothing to detect: nothing told.
  ui.logLines.clear();
  engine.DetectModems();
  EXPECT_TRUE(ui.logLines.empty());
  // A new detection tells the port again, remedy and all.
  doc.m_bDetectRequested = 1;
  doc.m_bModemsDetected = 0;
  engine.DetectModemsOnPorts({2, 1});
  EXPECT_EQ(ui.logLines, Strings{"/dev/ttyS1: Permission denied; remedy"});
}

// A Veloma modem that takes the image and then falls silent, through the real run and
// protocols. The image is written to a file of its own.
struct SilentModemTest : ZefraEngineTest {
  std::filesystem::path image =
      std::filesystem::temp_directory_path() / "zefra-engine-test-silent.s37";
  SilentModemTest() {
    std::ofstream(image, std::ios::binary)
        << "S00600004844521B\r\nS1130000000102030405060708090A0B0C0D0E0F74\r\nS9030000FC\r\n";
    doc.m_strFirmwareFile = image.string();
    doc.m_strUserAtCommand.clear();
    FakeSerialPort& modem = Modem("COM1");
    modem.AnswerOn("AT&f\r\n", "OK\r\n");
    modem.AnswerOn("AT!FLASH\r\n", "Ready\r\n");
    engine.DetectModemsOnPorts({1});
    doc.m_bUpgradeInProgress = 1;
    ui.chooseModemIndex = 0;
  }
  ~SilentModemTest() override { std::filesystem::remove(image); }
  std::vector<std::string> FailureBoxes() const {
    Strings found;
    for (const auto& b : ui.boxes)
      if (b.text.rfind("Failed firmware upgrade", 0) == 0) found.push_back(b.text);
    return found;
  }
};

// While the run waits for the modem's word, the progress window says for what and how long.
TEST_F(SilentModemTest, TheProgressWindowCountsDownEachLongWait) {
  engine.Run().OnRunUpgrade();
  const Strings& w = ui.progressWaitTexts;
  auto shown = [&](const std::string& t) { return std::find(w.begin(), w.end(), t) != w.end(); };
  EXPECT_TRUE(shown("Waiting for the modem to start erasing, 8 s"));
  EXPECT_TRUE(shown("Waiting for the modem to start programming, 8 s"));
  EXPECT_TRUE(shown("Waiting for the modem to finish programming, 60 s"));
  EXPECT_TRUE(shown("Waiting for the modem to finish programming, 42 s"));
  EXPECT_TRUE(shown("Waiting for the modem to finish programming, 1 s"));
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), "");  // cleared when the wait ends
  // Every second once: the text changes with the seconds, not with each turn.
  EXPECT_EQ(std::count_if(w.begin(), w.end(),
                          [](const std::string& t) { return t.find("finish programming") !=
                                                            std::string::npos; }),
            60);
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade failed");
  EXPECT_EQ(FailureBoxes().size(), 1u);
}

// The person's own abort ends the run as aborted, not as a modem failure.
TEST_F(SilentModemTest, AnAbortDuringTheWaitIsNoModemFailure) {
  bool asked = false;
  ui.onPump = [&] {
    if (!asked && !ui.progressWaitTexts.empty() &&
        ui.progressWaitTexts.back().find("finish programming") != std::string::npos) {
      asked = true;
      EXPECT_TRUE(engine.Run().ConfirmAbortRequest());
    }
  };
  engine.Run().OnRunUpgrade();
  ASSERT_TRUE(asked);
  EXPECT_TRUE(FailureBoxes().empty());
  EXPECT_FALSE(ui.Logged("Modem failed firmware upgrade!"));
  EXPECT_EQ(ui.boxes.back().text, "Program Aborted");
  EXPECT_EQ(doc.m_strOutcome, "Program Aborted");
}

}  // namespace
}  // namespace zefra::test
