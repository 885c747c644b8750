// Detection and the set-up through a line on real pseudo-terminals against simulated modems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ModemSimulator.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemDetection.h"
#include "discovery/ModemValidator.h"
#include "discovery/PortProber.h"
#include "discovery/SystemTelephony.h"
#include "fakes/FakeTelephony.h"
#include "fakes/RealTimeHarness.h"
#include "serial/SerialPort.h"

namespace zefra::test {
namespace {

using sim::ModemOptions;
using sim::ModemSimulator;

// A real-time engine whose port set-up reaches lines through `telephony`.
struct LineEngine {
  // The context is built in the body because it refers to members declared after the constructor
  // list; lines and link follow in order, since each takes the one before it.
  LineEngine(const std::string& portsList, Telephony& telephony) : ports(PortMapOf(portsList)) {
    ctx = std::make_unique<EngineContext>(EngineContext{doc, app, ui, clock, ports, telephony});
    lines = std::make_unique<LineDiscovery>(*ctx);
    link = std::make_unique<SerialLink>(*ctx, lines.get());
    doc.m_nModemFamily = kFamilyTessin;
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 11;
    doc.m_bAutoConfigure = 1;
    doc.m_strBrandName = "Korvo";
    doc.m_strProductName = "Tessin";
    doc.m_strAtCommand1 = "ATI3";
    doc.m_strResponse1 = "Tessin";
    doc.m_bDetectRequested = 1;
  }

  SystemClock clock;
  CZefraDoc doc;
  AppState app;
  RealTimeFrontEnd ui{doc};
  PosixSerialPortFactory ports;
  std::unique_ptr<EngineContext> ctx;
  std::unique_ptr<LineDiscovery> lines;
  std::unique_ptr<SerialLink> link;
};

// A simulated modem that echoes and answers the identity query with text containing "Tessin",
// matching the expected response.
ModemOptions Tessin(int com) {
  ModemOptions o;
  o.comNumber = com;
  o.echo = true;
  o.identity = {{"ati3", "Tessin 33.6 V1.20"}};
  return o;
}

// The same probe path as with fake ports, here over pseudo-terminals; the port is left closed
// after detection.
TEST(DetectionSim, WithoutLineDevicesTheProbeFindsTheSimulatedModem) {
  ModemSimulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start({Tessin(3)}, &error)) << error;
  FakeTelephony noLines;
  LineEngine e(sim.PortsList(), noLines);
  ModemValidator validator(*e.ctx, *e.link);
  PortProber prober(*e.ctx, *e.link, validator);

  DetectModems(*e.ctx, *e.lines, prober);
  EXPECT_TRUE(e.ui.boxes.empty()) << e.ui.boxes[0].text;
  EXPECT_EQ(e.doc.m_bModemsDetected, 1);
  EXPECT_EQ(e.doc.m_nPortOpenMode, 3);
  ASSERT_EQ(e.doc.m_nPortCount, 1);
  EXPECT_EQ(e.doc.m_astrLineNames[0], "Korvo Tessin on COM3");
  EXPECT_EQ(e.doc.m_anPortActive[0], 3);
  EXPECT_EQ(e.doc.m_bPortOpen, 0);
}

// Silent ports probed beside the modem on real descriptors: one wait over all of them.
TEST(DetectionSim, SilentPortsBesideTheModemAreProbedTogetherAndReleased) {
  ModemSimulator sim;
  std::string error;
  std::vector<ModemOptions> modems;
  // The silent modems are pushed first, so simulator indices 0..2 are COM1, COM2 and COM4, and the
  // answering modem is index 3.
  for (int com : {1, 2, 4}) {
    ModemOptions silent;
    silent.comNumber = com;
    silent.faults.silent = true;
    modems.push_back(silent);
  }
  modems.push_back(Tessin(3));
  ASSERT_TRUE(sim.Start(modems, &error)) << error;
  FakeTelephony noLines;
  LineEngine e(sim.PortsList(), noLines);
  ModemValidator validator(*e.ctx, *e.link);
  PortProber prober(*e.ctx, *e.link, validator);

  EXPECT_TRUE(prober.ProbeModemPorts({1, 2, 3, 4}));
  ASSERT_EQ(e.doc.m_nPortCount, 1);
  EXPECT_EQ(e.doc.m_astrLineNames[0], "Korvo Tessin on COM3");
  // Each silent port receives only the reset and the auto-answer command before the prober gives
  // up on it.
  for (size_t m = 0; m < 3; ++m)
    EXPECT_EQ(sim.Modem(m).Commands(), (std::vector<std::string>{"at&f", "ats0=0"})) << m;
  // Reopening every port afterwards shows that the prober released each descriptor it held.
  for (const char* name : {"COM1", "COM2", "COM3", "COM4"}) {
    OpenResult again = e.ports.Open(name);
    EXPECT_TRUE(again.port) << name << ": " << again.detail;
    if (again.port) again.port->CloseHandle();
  }
}

// The Linux service on the fake sysfs tree, its first USB modem mapped to the simulator's
// pseudo-terminal: the line named from the descriptors leads the set-up to the modem.
TEST(DetectionSim, TheSetUpReachesTheSimulatedModemThroughAUsbModemLine) {
  ModemSimulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start({Tessin(7)}, &error)) << error;
  PortMap map = PortMapOf(sim.PortsList());
  // The resolver maps only the tree's first USB device to the simulator's port name; every other
  // device resolves to an empty name.
  SysfsTelephony usbLines(
      [&](const std::string& device) {
        return device == "/dev/ttyACM0" ? PortNameOfDevice(map, sim.Modem(0).DevicePath())
                                        : std::string();
      },
      std::filesystem::path(ZEFRA_TEST_DATA_DIR) / "sysfs-usb-modems");
  LineEngine e(sim.PortsList(), usbLines);
  ModemValidator validator(*e.ctx, *e.link);
  PortProber prober(*e.ctx, *e.link, validator);

  DetectModems(*e.ctx, *e.lines, prober);
  EXPECT_EQ(e.ui.probingNotices, 0);
  // The sysfs tree lists two modems, so two lines are found, and with lines present nothing is
  // probed.
  ASSERT_EQ(e.doc.m_nPortCount, 2);
  EXPECT_EQ(e.doc.m_astrLineNames[0], "Korvo Systems Tessin USB 56K");
  EXPECT_EQ(e.doc.m_nPortOpenMode, 4);

  e.doc.m_nSelectedModemIndex = 0;
  e.link->OpenModemPort();
  ASSERT_TRUE(e.ui.boxes.empty()) << e.ui.boxes[0].text;
  EXPECT_EQ(e.doc.m_strPortName, "COM7");
  ASSERT_EQ(e.doc.m_bPortOpen, 1);
  // The set-up through the line sends only the reset, at the host rate 38400 that this test's baud
  // index 11 gives.
  EXPECT_EQ(sim.Modem(0).Commands(), std::vector<std::string>{"at&f"});
  EXPECT_EQ(sim.Modem(0).LastHostRate(), 38400u);
  EXPECT_TRUE(e.link->CloseModemPort());
  // Closing the port also leaves no telephony app, line or call handle open.
  EXPECT_EQ(usbLines.OpenApps() + usbLines.OpenLines() + usbLines.OpenCalls(), 0u);

  // The second modem of the tree has no COMn in the map: its line gives no port.
  e.doc.m_nSelectedModemIndex = 1;
  // The second line has no mapped port, so opening it fails with a port error box.
  e.link->OpenModemPort();
  EXPECT_EQ(e.doc.m_bPortOpen, 0);
  ASSERT_EQ(e.ui.boxes.size(), 1u);
  EXPECT_EQ(e.ui.boxes[0].caption, "Port Error");
}

// A map entry given as a symlink is still found when the lookup uses the link's target, and an
// unknown device gives an empty name.
TEST(PortNameOfDevice, FindsTheDeviceByItsPathOrAnotherNameOfIt) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "portname";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Creates an ordinary file to serve as the symlink's target.
  std::ofstream(dir / "ttyACM0");
  std::filesystem::create_symlink(dir / "ttyACM0", dir / "usb-Korvo_Tessin-if00");
  PortMap map;
  map.AddFromList("COM2=" + (dir / "usb-Korvo_Tessin-if00").string() + ",COM5=/dev/ttyUSB9");
  EXPECT_EQ(PortNameOfDevice(map, "/dev/ttyUSB9"), "COM5");
  EXPECT_EQ(PortNameOfDevice(map, (dir / "ttyACM0").string()), "COM2");
  EXPECT_EQ(PortNameOfDevice(map, "/dev/ttyACM7"), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zefra::test
