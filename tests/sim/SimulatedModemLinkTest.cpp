// The link and probing on real pseudo-terminals against simulated modems.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ModemSimulator.h"
#include "discovery/ModemValidator.h"
#include "discovery/PortProber.h"
#include "fakes/RealTimeHarness.h"
#include "serial/SerialPort.h"

namespace zefra::test {
namespace {

using sim::ModemOptions;
using sim::ModemSimulator;
using Ms = std::chrono::milliseconds;

// Builds default options for a modem on the given COM number.
ModemOptions Options(int com) {
  ModemOptions o;
  o.comNumber = com;
  return o;
}

// Each test gets a fresh simulator. RealTimeHarness instances built on its PortsList see the
// simulated devices by their COM names.
struct SimTest : ::testing::Test {
  ModemSimulator sim;
  void StartSim(const std::vector<ModemOptions>& modems) {
    std::string error;
    ASSERT_TRUE(sim.Start(modems, &error)) << error;
  }
  // Sets the document fields that OpenModemPort reads, naming the port directly instead of leaving
  // it to a probe.
  static void SetUpPortByName(RealTimeHarness& h, const std::string& name, int baudIndex) {
    h.doc.m_nModemFamily = kFamilyTessin;
    h.doc.m_nPortOpenMode = 3;
    h.doc.m_strPortName = name;
    h.doc.m_nParityIndex = 4;
    h.doc.m_nBaudRateIndex = baudIndex;
  }
};

// With auto-configure on, opening sends only "at&f" and keeps the chosen rate. The ATI3 reply
// "Tessin 336 V2.10" matches "V2.10", index 1, and the "OK" after it is still in the port for the
// next wait.
TEST_F(SimTest, SetUpConfiguresTheLineAndTheHandshakePassesOverTheEcho) {
  ModemOptions o = Options(1);
  o.echo = true;
  o.identity = {{"ati3", "Tessin 336 V2.10"}};
  StartSim({o});
  RealTimeHarness h(sim.PortsList());
  SetUpPortByName(h, "COM1", 11);  // 38400 with the stop mark
  h.doc.m_bAutoConfigure = 1;
  h.link.OpenModemPort();
  ASSERT_TRUE(h.ui.boxes.empty()) << h.ui.boxes[0].text;
  ASSERT_EQ(h.doc.m_bPortOpen, 1);
  EXPECT_EQ(h.doc.m_nBaudRateIndex, 11);
  EXPECT_EQ(sim.Modem(0).LastHostRate(), 38400u);  // the rate the host set reached the modem
  EXPECT_EQ(sim.Modem(0).Commands(), std::vector<std::string>{"at&f"});

  ASSERT_TRUE(h.link.WriteToModem("ATI3\r\n"));
  std::vector<ModemResponse> answers{ModemResponse("V1.00"), ModemResponse("V2.10")};
  EXPECT_EQ(h.link.WaitForResponse(answers, 2000), 1);
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(h.link.WaitForResponse(1, &ok, 2000), 0);
  EXPECT_TRUE(h.link.CloseModemPort());
}

// A second harness opening the same device gets the locked box and a log line that names the
// device as in use. Its port stays closed.
TEST_F(SimTest, ASecondOpenOfTheSamePortIsRefusedAsLocked) {
  StartSim({Options(1)});
  RealTimeHarness first(sim.PortsList());
  SetUpPortByName(first, "COM1", 9);
  first.link.OpenModemPort();
  ASSERT_EQ(first.doc.m_bPortOpen, 1);

  RealTimeHarness second(sim.PortsList());
  SetUpPortByName(second, "COM1", 9);
  second.link.OpenModemPort();
  EXPECT_EQ(second.ui.BoxTexts(),
            std::vector<std::string>{"Selected comport is locked by another application"});
  ASSERT_EQ(second.ui.logLines.size(), 2u);
  EXPECT_EQ(second.ui.logLines[1].rfind(sim.Modem(0).DevicePath() + ": in use by", 0), 0u)
      << second.ui.logLines[1];
  EXPECT_EQ(second.doc.m_bPortOpen, 0);

  // Closed, the port opens again, as often as the host likes.
  first.link.CloseModemPort();
  // After the first harness closes, repeated open, command, answer and close cycles all succeed.
  for (int i = 0; i < 5; ++i) {
    second.ui.boxes.clear();
    second.link.OpenModemPort();
    EXPECT_TRUE(second.ui.boxes.empty());
    ASSERT_TRUE(second.link.WriteToModem("at\r\n"));
    ModemResponse ok("OK\r\n");
    EXPECT_EQ(second.link.WaitForResponse(1, &ok, 2000), 0) << "open " << i;
    EXPECT_TRUE(second.link.CloseModemPort());
  }
}

// Three modems are on COM2, COM3 and COM5. The silent modem on COM3 is left out, and the COM5
// modem, which answers only a second probe and has no identity, is named "Unknown Modem". Modem(2)
// is the COM5 modem, the third in the list, and it receives the full probe sequence.
TEST_F(SimTest, AProbeFindsTheModemsOnCom2AndCom5) {
  ModemOptions identified = Options(2);
  identified.echo = true;
  identified.identity = {{"ati3", "Tessin 336 V2.10"}};
  ModemOptions secondOnly = Options(5);
  secondOnly.faults.secondProbeOnly = true;
  ModemOptions silent = Options(3);
  silent.faults.silent = true;
  StartSim({identified, silent, secondOnly});
  RealTimeHarness h(sim.PortsList());
  h.doc.m_strBrandName = "Korvo";
  h.doc.m_strProductName = "Tessin 336";
  h.doc.m_strAtCommand1 = "ATI3";
  h.doc.m_strResponse1 = "Tessin 336";
  ModemValidator validator(h.ctx, h.link);
  PortProber prober(h.ctx, h.link, validator);

  EXPECT_TRUE(prober.ProbeModemPorts());
  EXPECT_EQ(h.doc.m_nPortCount, 2);
  EXPECT_EQ(h.doc.m_anPortActive[0], 2);
  EXPECT_EQ(h.doc.m_anPortActive[1], 5);
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Korvo Tessin 336 on COM2");
  EXPECT_EQ(h.doc.m_astrLineNames[1], "Unknown Modem on COM5");
  EXPECT_EQ(sim.Modem(2).Commands(), (std::vector<std::string>{"at&f", "ats0=0", "ati3"}));
  EXPECT_EQ(sim.Modem(0).LastHostRate(), 38400u);
  EXPECT_EQ(h.doc.m_bPortOpen, 0);
  EXPECT_TRUE(h.ui.boxes.empty());
}

// The modem hangs up 100 after "at%rom", and the wait returns -1 long before its minute.
// Afterwards the port handle reports itself lost and writes fail.
TEST_F(SimTest, AHangUpInTheMiddleOfAWaitEndsTheWait) {
  ModemOptions o = Options(1);
  o.faults.hangUp = true;
  o.faults.hangUpOn = "at%rom";
  o.faults.hangUpDelayMs = 100;
  StartSim({o});
  RealTimeHarness h(sim.PortsList());
  SetUpPortByName(h, "COM1", 9);
  h.link.OpenModemPort();
  ASSERT_EQ(h.doc.m_bPortOpen, 1);
  ASSERT_TRUE(h.link.WriteToModem("AT%ROM\r\n"));
  ModemResponse ready("Ready\r\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.link.WaitForResponse(1, &ready, 60000), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, Ms(30000));  // not the full minute
  EXPECT_TRUE(sim.Modem(0).HungUp());
  EXPECT_TRUE(h.doc.m_hPort->IsLost());
  EXPECT_FALSE(h.link.WriteToModem("at\r\n"));
}

// Starting from rate index 14 with a modem that only knows 19200, the open ends with no box, on
// index 10 and 28800 both in the line config and at the modem.
TEST_F(SimTest, TheBaudSearchStopsWhereTheModemNoLongerAnswers) {
  ModemOptions o = Options(1);
  o.rates = {19200};
  StartSim({o});
  RealTimeHarness h(sim.PortsList());
  SetUpPortByName(h, "COM1", 14);
  h.link.OpenModemPort();
  EXPECT_TRUE(h.ui.boxes.empty());
  EXPECT_EQ(h.doc.m_nBaudRateIndex, 10);
  EXPECT_EQ(h.doc.m_dcb.BaudRate, 28800u);
  EXPECT_EQ(sim.Modem(0).LastHostRate(), 28800u);
}

// After "at%rom" the modem stops reading, so the host's queue fills until WriteToModem returns
// false. The 20000-line cap ends the loop if no write is ever refused, and more than 10 lines must
// go through first.
TEST_F(SimTest, AModemThatStopsReadingFillsTheQueueAndTheWriteGivesUp) {
  ModemOptions o = Options(1);
  o.faults.stallOn = "at%rom";
  o.faults.stallMs = 8000;
  StartSim({o});
  RealTimeHarness h(sim.PortsList());
  SetUpPortByName(h, "COM1", 13);
  h.doc.m_nModemFamily = kFamilyVeloma;  // 3000 ms a write
  h.link.OpenModemPort();
  ASSERT_EQ(h.doc.m_bPortOpen, 1);
  ASSERT_TRUE(h.link.WriteToModem("AT%ROM\r\n"));
  ASSERT_TRUE(sim.Modem(0).WaitForCommand("at%rom", 2000));
  const std::string line = "S315000000000000000000000000000000000000000000000000000000000000000000EA\r\n";
  int lines = 0;
  bool refused = false;
  while (lines < 20000 && !refused) {
    refused = !h.link.WriteToModem(line);
    ++lines;
  }
  EXPECT_TRUE(refused);
  EXPECT_GT(lines, 10);
}

}  // namespace
}  // namespace zefra::test
