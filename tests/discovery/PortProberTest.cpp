#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/ModemValidator.h"
#include "discovery/PortProber.h"
#include "fakes/LinkHarness.h"
#include "serial/LineSettings.h"

namespace zefra::test {
namespace {

struct PortProberTest : ::testing::Test {
  LinkHarness h;
  ModemValidator validator{h.ctx, h.link};
  PortProber prober{h.ctx, h.link, validator};

  PortProberTest() {
    h.ui.skipIdleTime = true;
    h.doc.m_strBrandName = "Korvo";
    h.doc.m_strProductName = "Tessin 336";
    h.doc.m_strAtCommand1 = "ATI3";
    h.doc.m_strResponse1 = "Tessin";
  }
  // A modem that answers the probe commands (both, or only "ats0=0") and, when identified,
  // the identification row.
  FakeSerialPort& Modem(const std::string& name, bool firstProbe, bool identified) {
    FakeSerialPort& p = h.ports.Add(name);
    if (firstProbe) p.AnswerOn("at&f\r\n", "at&f\r\r\nOK\r\n", 30);
    p.AnswerOn("ats0=0\r\n", "\r\nOK\r\n", 30);
    p.AnswerOn("ati3\r\n", identified ? "\r\nTessin 336 V2\r\n\r\nOK\r\n" : "\r\nPramond\r\nOK\r\n",
               30);
    return p;
  }
};

TEST_F(PortProberTest, ListsTheModemsFoundWithTheirLabels) {
  FakeSerialPort& com2 = Modem("COM2", true, true);
  FakeSerialPort& com5 = Modem("COM5", false, false);  // answers only "ats0=0"
  h.ports.Add("COM3");                                 // a port with nothing on it
  h.doc.m_nPortCount = 7;
  EXPECT_TRUE(prober.ProbeModemPorts());

  EXPECT_EQ(h.doc.m_nPortCount, 2);
  EXPECT_EQ(h.doc.m_anPortActive[0], 2);
  EXPECT_EQ(h.doc.m_anPortActive[1], 5);
  EXPECT_EQ(h.doc.m_astrPortNames[0], "COM2");
  EXPECT_EQ(h.doc.m_astrPortNames[1], "COM5");
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Korvo Tessin 336 on COM2");
  EXPECT_EQ(h.doc.m_astrLineNames[1], "Unknown Modem on COM5");
  EXPECT_EQ(h.doc.m_abRackPort[0], 1);
  EXPECT_EQ(h.doc.m_abRackPort[1], 0);
  EXPECT_EQ(h.doc.m_bRackModemsPresent, 1);

  // Every port of the range was asked for, and none is left open.
  EXPECT_EQ(h.ports.opened.size(), 65u);
  EXPECT_EQ(h.ports.opened.front(), "COM1");
  EXPECT_EQ(h.ports.opened.back(), "COM65");
  EXPECT_FALSE(com2.open);
  EXPECT_FALSE(com5.open);
  EXPECT_FALSE(h.ports.Get("COM3")->open);
  EXPECT_EQ(h.doc.m_bPortOpen, 0);

  EXPECT_EQ(com2.written, "at&f\r\nati3\r\n");
  EXPECT_EQ(com5.written, "at&f\r\nats0=0\r\nati3\r\n");
  EXPECT_EQ(h.ports.Get("COM3")->written, "at&f\r\nats0=0\r\n");

  // The probe's own line settings, whatever the settings say.
  ASSERT_EQ(com2.states.size(), 1u);
  EXPECT_EQ(com2.states[0], ProbeLineConfig());
  EXPECT_EQ(com2.states[0].BaudRate, 38400u);
  EXPECT_EQ(com2.states[0].fOutxCtsFlow, 1);
  EXPECT_EQ(com2.timeouts[0].WriteTotalTimeoutMultiplier, 2u);

  // Quietly, under the notice.
  EXPECT_TRUE(h.ui.boxes.empty());
  EXPECT_TRUE(h.ui.logLines.empty());
  EXPECT_EQ(h.ui.probingNotices, 1);
  EXPECT_FALSE(h.ui.probingNoticeOpen);
  EXPECT_EQ(h.link.m_bProbing, 0);
  EXPECT_EQ(h.app.m_bDiscoveryDone, 1);
}

TEST_F(PortProberTest, WithoutIdentificationDataEveryModemIsUnknown) {
  h.doc.m_strResponse1.clear();
  Modem("COM4", true, true);
  EXPECT_TRUE(prober.ProbeModemPorts({4}));
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Unknown Modem on COM4");
  EXPECT_EQ(h.doc.m_bRackModemsPresent, 0);
  EXPECT_EQ(validator.m_bModemUnchecked, 1);
}

TEST_F(PortProberTest, APortThatDoesNotTakeTheCommandIn12msIsPassedOver) {
  FakeSerialPort& stuck = Modem("COM1", true, true);
  stuck.writeAccepts.assign(1000, 0);
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_FALSE(prober.ProbeModemPorts({1}));
  // Budget and the pause after the port, no answer waits.
  EXPECT_LE(h.clock.GetTickCount() - start, 12u + 201u + 2u);
  EXPECT_TRUE(stuck.written.empty());
  EXPECT_FALSE(stuck.open);
}

TEST_F(PortProberTest, APortThatRefusesTheProbeSettingsIsClosedAndFollowedByAPause) {
  FakeSerialPort& p = Modem("COM2", true, true);
  p.setCommStateResults = {false};
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_FALSE(prober.ProbeModemPorts({2}));
  EXPECT_FALSE(p.open);
  EXPECT_TRUE(p.written.empty());
  EXPECT_EQ(h.clock.GetTickCount() - start, 301u);
}

TEST_F(PortProberTest, FindingNothingKeepsTheOldCountAndCostsNothingForMissingPorts) {
  h.doc.m_nPortCount = 3;
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_FALSE(prober.ProbeModemPorts());
  EXPECT_EQ(h.doc.m_nPortCount, 3);
  EXPECT_EQ(h.clock.GetTickCount(), start);
  EXPECT_EQ(h.app.m_bDiscoveryDone, 1);
}

TEST_F(PortProberTest, ATestAnswerWhileProbingIsStillShown) {
  h.doc.m_strResponseTest = "Pramond";
  h.doc.m_strUserInfoMessage = "This is a Pramond modem";
  Modem("COM3", true, false);
  EXPECT_TRUE(prober.ProbeModemPorts({3}));
  EXPECT_EQ(h.ui.BoxTexts(), std::vector<std::string>{"This is a Pramond modem"});
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Unknown Modem on COM3");
}

// A port that exists but cannot be used is told once in the results log, its remedy the first
// time only; a port without a device is passed over quietly unless the person named it.
TEST_F(PortProberTest, PortsThatCannotBeUsedAreToldOnceWithTheirRemedy) {
  const std::string access = "using it needs membership of its group dialout";
  const std::string mm = "ModemManager probes newly plugged modems and holds them";
  h.ports.Fail("COM1", OpenFailure::Locked, "/dev/ttyS0: Permission denied", -1, false, access);
  h.ports.Fail("COM2", OpenFailure::Locked, "/dev/ttyS1: Permission denied", -1, false, access);
  h.ports.Fail("COM3", OpenFailure::NotPresent, "/dev/ttyUSB0: No such file or directory");
  h.ports.Fail("COM4", OpenFailure::Locked, "/dev/ttyACM0: in use by ModemManager (pid 812)", -1,
               false, mm);
  Modem("COM5", true, true);
  EXPECT_TRUE(prober.ProbeModemPorts());
  EXPECT_EQ(h.ui.logLines, (std::vector<std::string>{
                               "/dev/ttyS0: Permission denied; " + access,
                               "/dev/ttyS1: Permission denied",
                               "/dev/ttyACM0: in use by ModemManager (pid 812); " + mm,
                           }));
  // The same detection probing again tells nothing twice; a named port without its device is
  // told.
  h.ui.logLines.clear();
  EXPECT_FALSE(prober.ProbeModemPorts({1, 3, 4}));
  EXPECT_EQ(h.ui.logLines, (std::vector<std::string>{"/dev/ttyUSB0: No such file or directory"}));
  EXPECT_TRUE(h.ui.boxes.empty());
}

// Every port is probed at once; what the person sees follows the order of the ports, not
// the order in which their dialogues end.
TEST_F(PortProberTest, PortsAnsweringAtDifferentTimesAreListedAndToldInPortOrder) {
  h.doc.m_strResponseTest = "Pramond";
  h.doc.m_strUserInfoMessage = "This is a Pramond modem";
  h.ports.Fail("COM1", OpenFailure::Locked, "/dev/ttyS0: Permission denied");
  Modem("COM2", false, false);  // slow: answers only "ats0=0", a second later
  Modem("COM3", true, true);
  h.ports.Fail("COM4", OpenFailure::Locked, "/dev/ttyS3: Permission denied");
  Modem("COM6", true, false);  // ends long before COM2
  EXPECT_TRUE(prober.ProbeModemPorts());

  EXPECT_EQ(h.ui.logLines, (std::vector<std::string>{"/dev/ttyS0: Permission denied",
                                                     "This is a Pramond modem",
                                                     "/dev/ttyS3: Permission denied",
                                                     "This is a Pramond modem"}));
  EXPECT_EQ(h.ui.BoxTexts(),
            (std::vector<std::string>{"This is a Pramond modem", "This is a Pramond modem"}));
  ASSERT_EQ(h.doc.m_nPortCount, 3);
  EXPECT_EQ(h.doc.m_anPortActive[0], 2);
  EXPECT_EQ(h.doc.m_anPortActive[1], 3);
  EXPECT_EQ(h.doc.m_anPortActive[2], 6);
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Unknown Modem on COM2");
  EXPECT_EQ(h.doc.m_astrLineNames[1], "Korvo Tessin 336 on COM3");
  EXPECT_EQ(h.doc.m_astrLineNames[2], "Unknown Modem on COM6");
  EXPECT_EQ(h.doc.m_abRackPort[1], 1);
  // Each port was asked what it would be asked alone.
  EXPECT_EQ(h.ports.Get("COM2")->written, "at&f\r\nats0=0\r\nati3\r\nati3\r\n");
  EXPECT_EQ(h.ports.Get("COM3")->written, "at&f\r\nati3\r\n");
  EXPECT_EQ(h.ports.Get("COM6")->written, "at&f\r\nati3\r\nati3\r\n");
}

// The whole range at once costs what one port without a modem costs alone (two answer waits
// and the pause after it), and leaves every port closed.
TEST_F(PortProberTest, SixtyFivePortsAreProbedSideBySide) {
  for (int n = 1; n <= 64; ++n) h.ports.Add("COM" + std::to_string(n));
  Modem("COM65", true, true);
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_TRUE(prober.ProbeModemPorts());
  EXPECT_LE(h.clock.GetTickCount() - start, 2u * 1001u + 201u + 2u);

  EXPECT_EQ(h.doc.m_nPortCount, 1);
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Korvo Tessin 336 on COM65");
  for (int n = 1; n <= 64; ++n) {
    auto p = h.ports.Get("COM" + std::to_string(n));
    EXPECT_EQ(p->written, "at&f\r\nats0=0\r\n") << n;
    EXPECT_FALSE(p->open) << n;
    EXPECT_EQ(p->closeCalls, 1) << n;
  }
  EXPECT_FALSE(h.ports.Get("COM65")->open);
}

TEST_F(PortProberTest, AnAbortStopsEveryPortAtOnce) {
  for (int n = 1; n <= 8; ++n) h.ports.Add("COM" + std::to_string(n));
  FakeSerialPort& modem = Modem("COM9", true, true);
  // The close request comes while the silent ports wait for their first answer.
  uint32_t abortAt = 0;
  h.ui.onPump = [&] {
    if (!abortAt && modem.closeCalls > 0) {
      abortAt = h.clock.GetTickCount();
      h.doc.m_bAbortRequested = 1;
    }
  };
  prober.ProbeModemPorts();
  ASSERT_NE(abortAt, 0u);
  EXPECT_EQ(h.clock.GetTickCount(), abortAt);
  for (int n = 1; n <= 8; ++n) {
    auto p = h.ports.Get("COM" + std::to_string(n));
    EXPECT_EQ(p->written, "at&f\r\n") << n;  // nothing more after the abort
    EXPECT_FALSE(p->open) << n;
  }
  // The modem had answered and was identified before.
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Korvo Tessin 336 on COM9");
  EXPECT_FALSE(h.ui.probingNoticeOpen);
}

// A port that goes away, one that takes no bytes and one that never stops sending each fail
// on their own; the modem beside them is found as if they were not there, and the probe
// lasts no longer than a silent port.
TEST_F(PortProberTest, AVanishingHangingOrFloodingPortSpoilsOnlyItsOwnResult) {
  const uint32_t start = h.clock.GetTickCount();
  FakeSerialPort& gone = Modem("COM1", true, true);
  gone.lostAt = start + 10;
  FakeSerialPort& stuck = Modem("COM2", true, true);
  stuck.txFullAlways = true;
  FakeSerialPort& flood = h.ports.Add("COM3");
  flood.ArriveAt(start, std::string(100000, 'x'));
  flood.msPerRead = 1;  // a line that keeps delivering for 100 s
  Modem("COM4", true, true);
  EXPECT_TRUE(prober.ProbeModemPorts());

  EXPECT_EQ(h.doc.m_nPortCount, 1);
  EXPECT_EQ(h.doc.m_astrLineNames[0], "Korvo Tessin 336 on COM4");
  EXPECT_LE(h.clock.GetTickCount() - start, 2u * 1001u + 201u + 256u);
  EXPECT_TRUE(stuck.written.empty());
  EXPECT_EQ(flood.written, "at&f\r\nats0=0\r\n");
  for (const char* name : {"COM1", "COM2", "COM3", "COM4"})
    EXPECT_FALSE(h.ports.Get(name)->open) << name;
}

}  // namespace
}  // namespace zefra::test
