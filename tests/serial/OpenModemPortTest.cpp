/*
 * Drives SerialLink::OpenModemPort on fake ports supplied by LinkHarness. Mode 3 opens the port
 * named in m_strPortName. Mode 4 gets its port from the harness's line opener, and the Calvent
 * family opens every active rack entry. The tests check auto-baud stepping driven by answers to
 * "at&f", the line settings derived from the document's indexes, and the box text and abort flag
 * left by each failure. They also cover ResetBaudRate on one port and on a rack set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fakes/LinkHarness.h"
#include "serial/LineSettings.h"

namespace zefra::test {
namespace {

// A modem on a fake port that answers "at&f" only at the given rates.
void AnswerAtRates(LinkHarness& h, FakeSerialPort& port, std::set<uint32_t> rates) {
  // Writes other than the "at&f" probe are ignored. When the rate last set on the port is one of
  // the answering rates, an echoed "OK" is queued 5 ms later.
  port.onWrite = [&h, &port, rates](const std::string& bytes) {
    if (bytes.find("at&f\r\n") == std::string::npos || port.states.empty()) return;
    if (rates.count(port.states.back().BaudRate))
      port.ArriveAt(h.clock.GetTickCount() + 5, "at&f\r\r\nOK\r\n");
  };
}

// Lists the rate of every SetCommState call in order, which shows which rates were tried.
std::vector<uint32_t> Rates(const FakeSerialPort& port) {
  std::vector<uint32_t> r;
  for (const auto& s : port.states) r.push_back(s.BaudRate);
  return r;
}

struct OpenModemPortTest : ::testing::Test {
  LinkHarness h;
  FakeSerialPort& port = h.ports.Add("COM2");
  OpenModemPortTest() {
    h.ui.skipIdleTime = true;
    h.doc.m_nPortOpenMode = 3;
    h.doc.m_strPortName = "COM2";
    h.doc.m_nParityIndex = 4;
  }
};

// Index 14 is auto. Tessin and PC card step up through 19200, 28800 and 38400 until the modem is
// silent or 38400 is reached. Both m_dcb and the stored index keep the last rate tried: 11 at
// 38400, 10 at 28800, 9 at 19200. Veloma and Pramond on auto set 19200 alone, keep 14, skip the
// handshake and get "AT!FLASH". Fixed indexes set one rate, for example 13 gives 115200 and 15
// gives 65409. In these cases only 115200 clears m_bSlowLink and picks "AT%ROM" for Veloma.
TEST_F(OpenModemPortTest, BaudSelection) {
  struct Case {
    const char* name;
    int family;
    int index;
    std::set<uint32_t> answering;
    std::vector<uint32_t> rates;
    int storedIndex;
    const char* command;
    int slowLink;
    bool handshake;
  } cases[] = {
      {"tessin auto, modem answers everywhere", kFamilyTessin, 14, {19200, 28800, 38400},
       {19200, 28800, 38400}, 11, "AT%ROM\r\n", 1, true},
      {"pc card auto, modem answers everywhere", kFamilyPcCard, 14, {19200, 28800, 38400},
       {19200, 28800, 38400}, 11, "AT%ROM\r\n", 1, true},
      {"tessin auto, modem answers at 19200 only", kFamilyTessin, 14, {19200}, {19200, 28800},
       10, "AT%ROM\r\n", 1, true},
      {"tessin auto, modem silent", kFamilyTessin, 14, {}, {19200}, 9, "AT%ROM\r\n", 1, true},
      {"veloma auto", kFamilyVeloma, 14, {}, {19200}, 14, "AT!FLASH\r\n", 1, false},
      {"calvent-like pramond auto", kFamilyPramond, 14, {}, {19200}, 14, "AT!FLASH\r\n", 1,
       false},
      {"veloma 19200", kFamilyVeloma, 9, {}, {19200}, 9, "AT!FLASH\r\n", 1, false},
      {"tessin 19200", kFamilyTessin, 9, {}, {19200}, 9, "AT%ROM\r\n", 1, false},
      {"veloma 115200", kFamilyVeloma, 13, {}, {115200}, 13, "AT%ROM\r\n", 0, false},
      {"tessin 7200", kFamilyTessin, 6, {}, {7200}, 6, "AT%ROM\r\n", 1, false},
      {"index 15", kFamilyTessin, 15, {}, {65409}, 15, "AT%ROM\r\n", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkHarness h;
    h.ui.skipIdleTime = true;
    FakeSerialPort& port = h.ports.Add("COM2");
    h.doc.m_nPortOpenMode = 3;
    h.doc.m_strPortName = "COM2";
    h.doc.m_nModemFamily = c.family;
    h.doc.m_nBaudRateIndex = c.index;
    h.doc.m_strDownloadCommand = "unset";
    AnswerAtRates(h, port, c.answering);
    h.link.OpenModemPort();
    EXPECT_TRUE(h.ui.boxes.empty()) << (h.ui.boxes.empty() ? "" : h.ui.boxes[0].text);
    EXPECT_EQ(h.doc.m_bPortOpen, 1);
    EXPECT_EQ(h.doc.m_hPort.get(), &port);
    EXPECT_EQ(h.doc.m_bAbortRequested, 0);
    EXPECT_EQ(Rates(port), c.rates);
    EXPECT_EQ(h.doc.m_nBaudRateIndex, c.storedIndex);
    EXPECT_EQ(h.doc.m_dcb.BaudRate, c.rates.back());
    EXPECT_EQ(h.doc.m_strDownloadCommand, c.command);
    EXPECT_EQ(h.link.m_bSlowLink, c.slowLink);
    EXPECT_EQ(!port.written.empty(), c.handshake);
    EXPECT_TRUE(h.ui.Logged("Setting up modem port"));
  }
}

// Index 0 gets write multiplier 91, reads with kMaxDword interval and zero constant, and 4096-byte
// queues. The set-up is followed by at least 100 ms of waiting.
TEST_F(OpenModemPortTest, EachRateGetsItsWriteMultiplierAndTheSetUpWaits100ms) {
  h.doc.m_nBaudRateIndex = 0;
  const uint32_t start = h.clock.GetTickCount();
  h.link.OpenModemPort();
  ASSERT_EQ(port.timeouts.size(), 1u);
  EXPECT_EQ(port.timeouts[0].WriteTotalTimeoutMultiplier, 91u);
  EXPECT_EQ(port.timeouts[0].ReadIntervalTimeout, kMaxDword);
  EXPECT_EQ(port.timeouts[0].ReadTotalTimeoutConstant, 0u);
  EXPECT_EQ(port.setups, (std::vector<std::pair<uint32_t, uint32_t>>{{4096, 4096}}));
  EXPECT_GE(h.clock.GetTickCount() - start, 100u);
}

// With auto-configure on at index 38400, a modem silent to both "at&f" probes gets the auto-baud
// box under "Port Error" and sets abort. With no earlier port, the configuration is applied a
// second time and the port stays open with its index kept.
TEST_F(OpenModemPortTest, ASilentModemAtAStopMarkIsReportedAndAborts) {
  h.doc.m_nBaudRateIndex = kBaudIndex38400;
  h.doc.m_bAutoConfigure = 1;
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Unable to auto baud modem"});
  EXPECT_EQ(h.ui.boxes[0].caption, "Port Error");
  EXPECT_EQ(h.doc.m_bAbortRequested, 1);
  EXPECT_EQ(port.written, "at&f\r\nat&f\r\n");
  // No port was open before: the configuration is applied once more and the port stays.
  EXPECT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_EQ(h.doc.m_nBaudRateIndex, kBaudIndex38400);
  EXPECT_EQ(port.states.size(), 2u);
}

// The same silence with another port already recorded open leaves both the old and the new port
// closed and m_bPortOpen cleared.
TEST_F(OpenModemPortTest, ASilentModemAtAStopMarkClosesAPortThatWasOpenBefore) {
  FakeSerialPort& old = h.ports.Add("COM9");
  h.doc.m_hPort = h.ports.Open("COM9").port;
  h.doc.m_bPortOpen = 1;
  h.doc.m_nBaudRateIndex = kBaudIndex38400;
  h.doc.m_bAutoConfigure = 1;
  h.link.OpenModemPort();
  EXPECT_FALSE(old.open);
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Unable to auto baud modem"});
  EXPECT_EQ(h.doc.m_bPortOpen, 0);
  EXPECT_FALSE(port.open);
  EXPECT_EQ(h.doc.m_bAbortRequested, 1);
}

// Only every second write is answered, yet each rate counts as answered. Stepping reaches 38400
// (index 11) after two six-byte probes at each of three rates: 36 bytes.
TEST_F(OpenModemPortTest, AnswerOnTheSecondTryCounts) {
  h.doc.m_nBaudRateIndex = 14;
  int calls = 0;
  port.onWrite = [&](const std::string&) {
    if (++calls % 2 == 0) port.ArriveAt(h.clock.GetTickCount() + 5, "OK\r\n");
  };
  h.link.OpenModemPort();
  EXPECT_EQ(Rates(port), (std::vector<uint32_t>{19200, 28800, 38400}));
  EXPECT_EQ(h.doc.m_nBaudRateIndex, 11);
  EXPECT_EQ(port.written.size(), 6u * 6);
}

// A quiet reopen logs nothing and sends no handshake, and it leaves auto index 14 in place.
TEST_F(OpenModemPortTest, AQuietReopenLogsNothingAndSkipsTheHandshake) {
  h.doc.m_nBaudRateIndex = 14;
  h.link.m_bQuietReopen = 1;
  h.link.OpenModemPort();
  EXPECT_TRUE(h.ui.logLines.empty());
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_EQ(h.doc.m_nBaudRateIndex, 14);
}

// An index above 15 closes the just-opened port with no abort. If that close fails, a second box
// follows, as the index 99 case shows.
TEST_F(OpenModemPortTest, IndexAbove15IsRefusedWithoutAbort) {
  h.doc.m_nBaudRateIndex = 16;
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Unable to set baud"});
  EXPECT_FALSE(port.open);
  EXPECT_EQ(h.doc.m_bPortOpen, 0);
  EXPECT_EQ(h.doc.m_bAbortRequested, 0);

  LinkHarness h2;
  FakeSerialPort& p2 = h2.ports.Add("COM1");
  p2.closeResult = false;
  h2.doc.m_nPortOpenMode = 3;
  h2.doc.m_strPortName = "COM1";
  h2.doc.m_nBaudRateIndex = 99;
  h2.link.OpenModemPort();
  EXPECT_EQ(h2.ui.BoxTexts(),
            (std::vector<std::string>{"Unable to set baud", "Error closing port"}));
}

// Each OpenFailure has its own box text under "Port Error" with no icon, while the port's detail
// string goes to the log. No abort is set and the port stays unrecorded.
TEST_F(OpenModemPortTest, OpenFailuresShowTheirTextAndLogTheDetail) {
  struct Case {
    OpenFailure reason;
    const char* text;
  } cases[] = {
      {OpenFailure::NotPresent, "Selected comport not present"},
      {OpenFailure::Locked, "Selected comport is locked by another application"},
      {OpenFailure::BaudUnsupported, "Selected baud rate is unsupported"},
      {OpenFailure::NoMemory, "Not enough memory to allocate buffers"},
      {OpenFailure::AlreadyOpen, "Device already open"},
      {OpenFailure::Other, "Initialization Error"},
  };
  for (const auto& c : cases) {
    LinkHarness h;
    h.doc.m_nPortOpenMode = 3;
    h.doc.m_strPortName = "COM4";
    h.ports.Add("COM4");
    h.ports.Fail("COM4", c.reason, "COM4 (/dev/ttyUSB0): the reason");
    h.link.OpenModemPort();
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, c.text);
    EXPECT_EQ(h.ui.boxes[0].caption, "Port Error");
    EXPECT_EQ(h.ui.boxes[0].icon, MsgIcon::None);
    EXPECT_TRUE(h.ui.Logged("COM4 (/dev/ttyUSB0): the reason"));
    EXPECT_EQ(h.doc.m_bPortOpen, 0);
    EXPECT_EQ(h.doc.m_bAbortRequested, 0);
  }
}

// A name the fake factory does not know counts as NotPresent.
TEST_F(OpenModemPortTest, AMissingPortIsNotPresent) {
  h.doc.m_strPortName = "COM17";
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Selected comport not present"});
}

// A Locked refusal marked as possibly passing is retried. One that clears after three refusals
// opens on the fourth try with no box. One that never clears gives the locked box within 1200 ms.
TEST_F(OpenModemPortTest, APermissionRefusalThatMayPassIsRetriedBriefly) {
  h.ports.Fail("COM2", OpenFailure::Locked, "no permission yet", 3, true);
  h.link.OpenModemPort();
  EXPECT_TRUE(h.ui.boxes.empty());
  EXPECT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_EQ(h.ports.opened.size(), 4u);

  LinkHarness h2;
  h2.ui.skipIdleTime = true;
  h2.doc.m_nPortOpenMode = 3;
  h2.doc.m_strPortName = "COM2";
  h2.ports.Fail("COM2", OpenFailure::Locked, "no permission", -1, true);
  const uint32_t start = h2.clock.GetTickCount();
  h2.link.OpenModemPort();
  EXPECT_EQ(h2.ui.BoxTexts(),
            std::vector<std::string>{"Selected comport is locked by another application"});
  EXPECT_LE(h2.clock.GetTickCount() - start, 1200u);
}

// The recorded port is cleared of errors and closed before the new one opens. If that close fails,
// a box is shown, the old port stays recorded open, nothing new is opened and no abort is set.
TEST_F(OpenModemPortTest, ThePreviousPortIsClosedFirst) {
  FakeSerialPort& old = h.ports.Add("COM9");
  h.doc.m_hPort = h.ports.Open("COM9").port;
  h.doc.m_bPortOpen = 1;
  h.link.OpenModemPort();
  EXPECT_FALSE(old.open);
  EXPECT_GE(old.clearErrorCalls, 1);
  EXPECT_EQ(h.doc.m_hPort.get(), &port);

  LinkHarness h2;
  FakeSerialPort& stuck = h2.ports.Add("COM9");
  stuck.closeResult = false;
  h2.doc.m_hPort = h2.ports.Open("COM9").port;
  h2.doc.m_bPortOpen = 1;
  h2.doc.m_nPortOpenMode = 3;
  h2.doc.m_strPortName = "COM2";
  h2.link.OpenModemPort();
  EXPECT_EQ(h2.ui.BoxTexts(), std::vector<std::string>{"Error trying to close Comport"});
  EXPECT_EQ(h2.doc.m_bPortOpen, 1);
  EXPECT_EQ(h2.doc.m_bAbortRequested, 0);
  EXPECT_EQ(h2.ports.opened, std::vector<std::string>{"COM9"});
}

// Each failure after the open shows its own text, closes the new port, clears m_bPortOpen and sets
// abort. Out-of-range indexes (parity 5, data bits 2, stop bits -1, flow control 5) are each
// refused, and "state" fails the very first SetCommState.
TEST_F(OpenModemPortTest, SetUpFailuresCloseThePortAndAbort) {
  struct Case {
    const char* name;
    std::function<void(FakeSerialPort&, CZefraDoc&)> script;
    const char* text;
  } cases[] = {
      {"queues", [](FakeSerialPort& p, CZefraDoc&) { p.setupCommResult = false; },
       "Error setting up Port"},
      {"parity", [](FakeSerialPort&, CZefraDoc& d) { d.m_nParityIndex = 5; },
       "Unable to set parity"},
      {"data bits", [](FakeSerialPort&, CZefraDoc& d) { d.m_nDataBitsIndex = 2; },
       "Unable to set data bits"},
      {"stop bits", [](FakeSerialPort&, CZefraDoc& d) { d.m_nStopBitsIndex = -1; },
       "Unable to set stop bits"},
      {"flow control", [](FakeSerialPort&, CZefraDoc& d) { d.m_nFlowControlIndex = 5; },
       "Unable to set flow control"},
      {"state", [](FakeSerialPort& p, CZefraDoc&) { p.setCommStateResults = {false}; },
       "Set Port State"},
      {"time-outs", [](FakeSerialPort& p, CZefraDoc&) { p.setTimeoutsResult = false; },
       "Set Time out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkHarness h;
    FakeSerialPort& port = h.ports.Add("COM2");
    h.doc.m_nPortOpenMode = 3;
    h.doc.m_strPortName = "COM2";
    c.script(port, h.doc);
    h.link.OpenModemPort();
    EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(h.doc.m_bAbortRequested, 1);
    EXPECT_EQ(h.doc.m_bPortOpen, 0);
    EXPECT_FALSE(port.open);
  }
}

// The first SetCommState succeeds at 19200 and the port is recorded. The refusal on the second,
// the 28800 step, still aborts but leaves that port open and recorded.
TEST_F(OpenModemPortTest, ASettingRefusedOnALaterAttemptLeavesTheRecordedPortOpen) {
  h.doc.m_nBaudRateIndex = 14;
  AnswerAtRates(h, port, {19200});
  port.setCommStateResults = {true, false};
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Set Port State"});
  EXPECT_EQ(h.doc.m_bAbortRequested, 1);
  EXPECT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_TRUE(port.open);
}

// Traced mapping: parity 2 gives mark parity with fParity set, data bits 1 gives 7, stop bits 1
// gives two, and flow control 1 gives XON/XOFF both ways with CTS off and XonChar 0x11. Baud 7
// gives 9600. The recorded m_dcb equals the last state written to the port.
TEST_F(OpenModemPortTest, TheLineSettingsComeFromTheIndexes) {
  h.doc.m_nParityIndex = 2;  // MARK
  h.doc.m_nDataBitsIndex = 1;
  h.doc.m_nStopBitsIndex = 1;
  h.doc.m_nFlowControlIndex = 1;
  h.doc.m_nBaudRateIndex = 7;
  h.link.OpenModemPort();
  const LineConfig& d = h.doc.m_dcb;
  EXPECT_EQ(d.BaudRate, 9600u);
  EXPECT_EQ(d.Parity, LineConfig::MarkParity);
  EXPECT_EQ(d.fParity, 1);
  EXPECT_EQ(d.ByteSize, 7);
  EXPECT_EQ(d.StopBits, LineConfig::TwoStopBits);
  EXPECT_EQ(d.fOutX, 1);
  EXPECT_EQ(d.fInX, 1);
  EXPECT_EQ(d.fOutxCtsFlow, 0);
  EXPECT_EQ(d.DCBlength, 28u);
  EXPECT_EQ(d.XonChar, 0x11);
  EXPECT_EQ(port.states.back(), d);
}

// The port's note is logged once, although stepping sets the port state three times.
TEST_F(OpenModemPortTest, AConfigurationNoteIsLoggedOnce) {
  port.configNote = "COM2: DSR pacing is not available here, XON/XOFF paces the output";
  h.doc.m_nBaudRateIndex = 14;
  AnswerAtRates(h, port, {19200, 28800, 38400});
  h.link.OpenModemPort();
  EXPECT_EQ(std::count(h.ui.logLines.begin(), h.ui.logLines.end(), port.configNote), 1);
}

// A PC card waits at least 2000 ms after the open attempt, even when COM8 is missing.
TEST_F(OpenModemPortTest, PcCardWaitsTwoSecondsAfterTheOpenEvenWhenItFailed) {
  h.doc.m_nModemFamily = kFamilyPcCard;
  h.doc.m_strPortName = "COM8";
  const uint32_t start = h.clock.GetTickCount();
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Selected comport not present"});
  EXPECT_GE(h.clock.GetTickCount() - start, 2000u);
}

// Mode 4 hands the selected modem index, 3, to the line opener and opens the port name it returns.
// At least 2600 ms pass, well beyond the 100 ms set-up wait alone.
TEST_F(OpenModemPortTest, TelephonyModeOpensThePortTheLineNames) {
  h.doc.m_nPortOpenMode = 4;
  h.doc.m_nSelectedModemIndex = 3;
  h.doc.m_strPortName = "";
  h.lineOpener.portName = "COM2";
  uint32_t openedAt = 0;
  const uint32_t start = h.clock.GetTickCount();
  port.onWrite = nullptr;
  h.link.OpenModemPort();
  openedAt = h.clock.GetTickCount();
  EXPECT_EQ(h.lineOpener.calls, std::vector<int>{3});
  EXPECT_EQ(h.ports.opened, std::vector<std::string>{"COM2"});
  EXPECT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_GE(openedAt - start, 2500u + 100u);
}

// When the opener lends a handle and m_bWin98OrNT is 0, that handle becomes m_hPort and is
// configured once, with no port opened by name.
TEST_F(OpenModemPortTest, TelephonyModeUsesALentPortWithoutWaiting) {
  FakeSerialPort& lent = h.ports.Add("COM6");
  h.doc.m_nPortOpenMode = 4;
  h.doc.m_bWin98OrNT = 0;
  h.lineOpener.handle = h.ports.Open("COM6").port;
  h.link.OpenModemPort();
  EXPECT_EQ(h.doc.m_hPort.get(), &lent);
  EXPECT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_EQ(lent.states.size(), 1u);
}

// A line-opener result of 0 gives the generic initialization box without abort, and a link built
// with no telephony at all gives the same box.
TEST_F(OpenModemPortTest, ATelephonyStepThatFailsIsAFailedOpen) {
  h.doc.m_nPortOpenMode = 4;
  h.lineOpener.result = 0;
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Initialization Error"});
  EXPECT_EQ(h.doc.m_bAbortRequested, 0);

  LinkHarness h2;  // no telephony at all
  SerialLink bare(h2.ctx, nullptr);
  h2.doc.m_nPortOpenMode = 4;
  bare.OpenModemPort();
  EXPECT_EQ(h2.ui.BoxTexts(), std::vector<std::string>{"Initialization Error"});
}

// m_anPortActive holds each entry's COM number. COM7 is left out of the factory, so only two of
// the three entries can open.
struct RackTest : ::testing::Test {
  LinkHarness h;
  RackTest() {
    h.ui.skipIdleTime = true;
    h.doc.m_nModemFamily = kFamilyCalvent;
    const char* names[] = {"COM2", "COM5", "COM7"};
    for (int k = 0; k < 3; ++k) {
      h.doc.m_astrPortNames[k] = names[k];
      h.doc.m_anPortActive[k] = k == 0 ? 2 : k == 1 ? 5 : 7;
    }
    h.doc.m_nPortCount = 3;
    h.ports.Add("COM2");
    h.ports.Add("COM5");  // COM7 is not there
  }
};

// Every active entry is opened into its m_ahRackPort slot, and the missing COM7 is marked inactive
// without a box. m_hPort is the last port that opened. At index 13 both ports run at 115200 with
// "AT%ROM" and slow link off.
TEST_F(RackTest, OpensEveryActiveEntryAndTheLastOneStandsForTheSet) {
  h.doc.m_nBaudRateIndex = 13;
  h.link.OpenModemPort();
  EXPECT_TRUE(h.ui.boxes.empty());
  EXPECT_TRUE(h.ui.Logged("Setting up modem ports"));
  EXPECT_EQ(h.doc.m_anPortActive[2], 0);
  EXPECT_EQ(h.doc.m_ahRackPort[0].get(), h.ports.Get("COM2").get());
  EXPECT_EQ(h.doc.m_hPort.get(), h.ports.Get("COM5").get());
  EXPECT_EQ(h.ports.Get("COM2")->states.back().BaudRate, 115200u);
  EXPECT_EQ(h.ports.Get("COM5")->states.back().BaudRate, 115200u);
  EXPECT_EQ(h.doc.m_strDownloadCommand, "AT%ROM\r\n");
  EXPECT_EQ(h.link.m_bSlowLink, 0);
}

// A port that refuses its settings is closed and marked inactive without a box. m_hPort then falls
// back to COM2, and index 9 gives "AT!FLASH".
TEST_F(RackTest, APortThatRefusesTheSettingsLeavesTheSet) {
  h.ports.Get("COM5")->setCommStateResults = {false};
  h.doc.m_nBaudRateIndex = 9;
  h.link.OpenModemPort();
  EXPECT_TRUE(h.ui.boxes.empty());
  EXPECT_EQ(h.doc.m_anPortActive[1], 0);
  EXPECT_FALSE(h.ports.Get("COM5")->open);
  EXPECT_EQ(h.doc.m_hPort.get(), h.ports.Get("COM2").get());
  EXPECT_EQ(h.doc.m_strDownloadCommand, "AT!FLASH\r\n");
}

// When no entry opens, the open failure's text is shown without abort. An empty table instead
// gives "Error setting up Port" and sets abort.
TEST_F(RackTest, NoPortOpeningIsAFailedOpenAndAnEmptyTableAnError) {
  h.doc.m_nPortCount = 1;
  h.doc.m_astrPortNames[0] = "COM7";
  h.doc.m_anPortActive[0] = 7;
  h.link.OpenModemPort();
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"Selected comport not present"});
  EXPECT_EQ(h.doc.m_bAbortRequested, 0);

  LinkHarness h2;
  h2.doc.m_nModemFamily = kFamilyCalvent;
  h2.doc.m_nPortCount = 0;
  h2.link.OpenModemPort();
  EXPECT_EQ(h2.ui.BoxTexts(), std::vector<std::string>{"Error setting up Port"});
  EXPECT_EQ(h2.doc.m_bAbortRequested, 1);
}

// With no port, ResetBaudRate fails at once before logging anything.
TEST(ResetBaudRate, WithoutAPortReturnsFalseAndLogsNothing) {
  LinkHarness h;
  EXPECT_FALSE(h.link.ResetBaudRate(19200));
  EXPECT_TRUE(h.ui.logLines.empty());
}

// The port's current state is read, only its rate is changed, and it is written back, so ByteSize
// 8 survives. The document's m_dcb keeps 115200. A start line and a completion line are logged.
TEST(ResetBaudRate, ChangesTheRateButNotTheRecordedConfiguration) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  LineConfig dcb;
  dcb.BaudRate = 115200;
  dcb.ByteSize = 8;
  port.SetCommState(dcb);
  h.doc.m_dcb = dcb;
  EXPECT_TRUE(h.link.ResetBaudRate(57600));
  EXPECT_EQ(port.states.back().BaudRate, 57600u);
  EXPECT_EQ(port.states.back().ByteSize, 8);
  EXPECT_EQ(h.doc.m_dcb.BaudRate, 115200u);
  EXPECT_EQ(h.ui.logLines, (std::vector<std::string>{"Resetting baud rate to 19,200bps",
                                                     "Baud rate setting completed"}));
}

// A refused SetCommState returns false and logs the failure. A failed GetCommState leaves the port
// untouched yet still reports success.
TEST(ResetBaudRate, ARefusedRateFailsAndAnUnreadableOneLeavesThePort) {
  LinkHarness h;
  FakeSerialPort& port = h.Open();
  port.setCommStateResults = {false};
  EXPECT_FALSE(h.link.ResetBaudRate(19200));
  EXPECT_TRUE(h.ui.Logged("Baud rate setting failed"));

  LinkHarness h2;
  FakeSerialPort& p2 = h2.Open();
  p2.getCommStateResult = false;
  EXPECT_TRUE(h2.link.ResetBaudRate(19200));
  EXPECT_TRUE(p2.states.empty());
  EXPECT_TRUE(h2.ui.Logged("Baud rate setting completed"));
}

// Every active rack port is given the rate. The call succeeds if any one port takes it (COM5 here)
// and fails with the log line only when all of them refuse.
TEST_F(RackTest, ResetBaudRateChangesEveryActivePortAndFailsOnlyWhenNoneTakesIt) {
  h.doc.m_nBaudRateIndex = 13;
  h.link.OpenModemPort();
  h.ports.Get("COM2")->setCommStateResults = {false};
  EXPECT_TRUE(h.link.ResetBaudRate(19200));
  EXPECT_EQ(h.ports.Get("COM5")->states.back().BaudRate, 19200u);
  h.ports.Get("COM2")->setCommStateResults = {false};
  h.ports.Get("COM5")->setCommStateResults = {false};
  EXPECT_FALSE(h.link.ResetBaudRate(19200));
  EXPECT_TRUE(h.ui.Logged("Baud rate setting failed"));
}

}  // namespace
}  // namespace zefra::test
