// Detection with the real probe and port set-up, on fake ports and the fake line service.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/EngineContext.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemDetection.h"
#include "discovery/ModemValidator.h"
#include "discovery/PortProber.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"
#include "serial/SerialLink.h"

namespace zefra::test {
namespace {

// Wires the real line discovery, serial link, validator and prober over fake ports and fake
// telephony; each member is built from the members declared above it.
struct DetectionProbeTest : ::testing::Test {
  FakeClock clock;
  CZefraDoc doc;
  AppState app;
  ScriptedFrontEnd ui{doc, clock};
  FakeSerialPortFactory ports{clock};
  FakeTelephony tapi;
  EngineContext ctx{doc, app, ui, clock, ports, tapi};
  LineDiscovery lines{ctx};
  SerialLink link{ctx, &lines};
  ModemValidator validator{ctx, link};
  PortProber prober{ctx, link, validator};

  DetectionProbeTest() {
    ui.skipIdleTime = true;
    doc.m_strBrandName = "Korvo";
    doc.m_strProductName = "Tessin";
    doc.m_strAtCommand1 = "ATI3";
    doc.m_strResponse1 = "Tessin";
    doc.m_nModemFamily = kFamilyTessin;
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 11;
    doc.m_bAutoConfigure = 1;
    doc.m_bDetectRequested = 1;
  }
  // Adds a fake port that answers the reset and the identity query; the identity reply contains
  // the product name that m_strResponse1 expects.
  FakeSerialPort& Modem(const std::string& name) {
    FakeSerialPort& p = ports.Add(name);
    p.AnswerOn("at&f\r\n", "at&f\r\r\nOK\r\n", 20);
    p.AnswerOn("ati3\r\n", "\r\nTessin 33.6 V1.2\r\n\r\nOK\r\n", 20);
    return p;
  }
};

// Without lines, probing labels the modem by brand, product and port, sets open mode 3, records
// port number 4 and closes the port again.
TEST_F(DetectionProbeTest, WithoutLinesTheProbeFindsTheModemAndTheRunOpensItByName) {
  FakeSerialPort& modem = Modem("COM4");
  DetectModems(ctx, lines, prober);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(doc.m_bModemsDetected, 1);
  EXPECT_EQ(doc.m_nPortOpenMode, 3);
  ASSERT_EQ(doc.m_nPortCount, 1);
  EXPECT_EQ(doc.m_astrLineNames[0], "Korvo Tessin on COM4");
  EXPECT_EQ(doc.m_anPortActive[0], 4);
  EXPECT_EQ(ui.probingNotices, 1);
  EXPECT_FALSE(modem.open);

  // What the modem selection then does with the label, and the set-up.
  doc.m_strPortName = "COM4";
  modem.written.clear();
  // Opening by name runs the set-up, which sends only the reset command.
  link.OpenModemPort();
  EXPECT_EQ(doc.m_bPortOpen, 1);
  EXPECT_EQ(doc.m_hPort.get(), &modem);
  EXPECT_EQ(modem.written, "at&f\r\n");
}

TEST_F(DetectionProbeTest, NothingOnThePorts) {
  ports.Add("COM1");  // a port without a modem
  // A leftover port count must not hide the fact that nothing answered; the request flag is
  // cleared as well.
  doc.m_nPortCount = 3;
  DetectModems(ctx, lines, prober);
  EXPECT_EQ(ui.BoxTexts(),
            std::vector<std::string>{"No modems found on system, Check power and cables"});
  EXPECT_EQ(doc.m_bModemsDetected, 0);
  EXPECT_EQ(doc.m_bDetectRequested, 0);
}

// When a telephony line exists no port is probed, open mode becomes 4, and the label is the line's
// own name.
TEST_F(DetectionProbeTest, WithLinesNoPortIsProbedAndTheRunGoesThroughTheLine) {
  FakeSerialPort& modem = Modem("COM6");
  tapi.devices = {FakeTelephony::Line("Korvo Systems Tessin USB 56K", "COM6")};
  DetectModems(ctx, lines, prober);
  EXPECT_TRUE(ports.opened.empty());
  EXPECT_EQ(ui.probingNotices, 0);
  EXPECT_EQ(doc.m_nPortOpenMode, 4);
  EXPECT_EQ(doc.m_astrLineNames[0], "Korvo Systems Tessin USB 56K");

  doc.m_nSelectedModemIndex = 0;
  // Opening by the selected index resolves the port name through the line.
  link.OpenModemPort();
  EXPECT_EQ(doc.m_bPortOpen, 1);
  EXPECT_EQ(doc.m_hPort.get(), &modem);
  EXPECT_EQ(doc.m_strPortName, "COM6");
}

}  // namespace
}  // namespace zefra::test
