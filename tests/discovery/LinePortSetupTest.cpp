// The port set-up reaching a modem through a telephony line: the link asks line discovery
// for the line's port and opens it, on a fake service and fake ports.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "discovery/LineDiscovery.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "serial/SerialLink.h"

namespace zefra::test {
namespace {

// The fixture puts one engine context over a fake clock, fake ports, a fake front end and fake
// telephony. It hands the link a pointer to the line discovery, so opening a port can go through a
// telephony line.
struct LinePortSetupTest : ::testing::Test {
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeTelephony tapi;
  EngineContext ctx{doc, app, ui, clock, ports, tapi};
  LineDiscovery lines{ctx};
  SerialLink link{ctx, &lines};

  LinePortSetupTest() {
    ui.skipIdleTime = true;
    doc.m_nModemFamily = kFamilyTessin;
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 11;  // 38400, with the handshake
    doc.m_bAutoConfigure = 1;
  }
};

TEST_F(LinePortSetupTest, TheChosenLinesPortIsOpenedByItsName) {
  FakeSerialPort& other = ports.Add("COM3");
  FakeSerialPort& modem = ports.Add("COM5");
  modem.AnswerOn("at&f\r\n", "at&f\r\r\nOK\r\n");
  tapi.devices = {FakeTelephony::Line("Korvo Systems Veloma USB 56K", "COM3"),
                  FakeTelephony::Line("Korvo Systems Tessin USB 56K", "COM5")};
  // Enumeration runs first. The asserts pin the count, the open mode and the flag it leaves, so a
  // failure here points at discovery rather than at the open.
  lines.EnumerateModemLines();
  ASSERT_EQ(doc.m_nPortCount, 2);
  ASSERT_EQ(doc.m_nPortOpenMode, 4);
  ASSERT_EQ(doc.m_bWin98OrNT, 1);

  // Index 1 picks the second line, whose port is COM5. COM3 belongs to the first line and must
  // stay untouched.
  doc.m_nSelectedModemIndex = 1;
  link.OpenModemPort();
  // The streamed text is read only when the check fails, to show which message appeared.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_EQ(doc.m_bPortOpen, 1);
  EXPECT_EQ(doc.m_strPortName, "COM5");
  EXPECT_EQ(doc.m_hPort.get(), &modem);
  EXPECT_EQ(ports.opened, std::vector<std::string>{"COM5"});
  EXPECT_EQ(modem.written, "at&f\r\n");
  EXPECT_EQ(doc.m_dcb.BaudRate, 38400u);
  EXPECT_TRUE(other.writeCalls.empty());
  // The line was only borrowed for its name.
  EXPECT_EQ(doc.m_bLineOpen, 0);
  EXPECT_EQ(tapi.OpenApps() + tapi.OpenLines() + tapi.OpenCalls(), 0u);
}

TEST_F(LinePortSetupTest, ALineThatGivesNoPortIsAFailedOpen) {
  tapi.devices = {FakeTelephony::Line("Korvo Systems Tessin USB 56K", "COM5")};
  // With lineGetID failing, the line yields no port name, so no port may be opened and one "Port
  // Error" box is expected. The open mode is set by hand because no enumeration runs.
  tapi.Fail("lineGetID", LINEERR_OPERATIONFAILED);
  doc.m_nPortOpenMode = 4;
  link.OpenModemPort();
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_TRUE(ports.opened.empty());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, "Port Error");
}

TEST_F(LinePortSetupTest, ALentPortIsUsedAndTheLineHeldUntilReleased) {
  FakeSerialPort& lent = ports.Add("COM9");
  lent.AnswerOn("at&f\r\n", "OK\r\n");
  LineDevice line = FakeTelephony::Line("Korvo Systems Tessin USB 56K");
  // Opening COM9 here gives the line a port object of its own. The opened list is cleared
  // afterwards, so the later empty check proves the link itself opened nothing.
  line.lentPort = ports.Open("COM9").port;
  tapi.devices = {line};
  doc.m_bWin98OrNT = 0;
  doc.m_nPortOpenMode = 4;
  ports.opened.clear();

  link.OpenModemPort();
  EXPECT_TRUE(ui.boxes.empty());
  // The link asks the line for its port under "comm/datamodem" only, and keeps the line and one
  // call open while it uses the port.
  EXPECT_EQ(tapi.deviceClasses, std::vector<std::string>{"comm/datamodem"});
  EXPECT_EQ(doc.m_hPort.get(), &lent);
  EXPECT_EQ(doc.m_bPortOpen, 1);
  EXPECT_EQ(doc.m_bLineOpen, 1);
  EXPECT_TRUE(ports.opened.empty());
  EXPECT_EQ(tapi.OpenLines(), 1u);
  EXPECT_EQ(tapi.OpenCalls(), 1u);

  // Closing the port does not release the line; ReleaseLine must follow, and it ends with drop,
  // close and shutdown in that order.
  ASSERT_TRUE(link.CloseModemPort());
  lines.ReleaseLine();
  EXPECT_EQ(doc.m_bLineOpen, 0);
  EXPECT_EQ(tapi.OpenApps() + tapi.OpenLines() + tapi.OpenCalls(), 0u);
  const std::vector<std::string> tail(tapi.calls.end() - 3, tapi.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"lineDrop", "lineClose", "lineShutdown"}));
}

}  // namespace
}  // namespace zefra::test
