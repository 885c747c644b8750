/*
 * Tests line discovery against a fake telephony service that records every call, buffer size,
 * version, parameter and handle still open. EnumerateModemLines fills the document's line names
 * and count from the service's devices. OpenLineComPort opens one line, makes a data call, reads
 * the port name and then releases the call, the line and the service. Message boxes from the
 * scripted front end show which failures are reported and which are silent.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "discovery/LineDiscovery.h"
#include "discovery/UnavailableTelephony.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"

namespace zefra {
namespace {

using test::FakeTelephony;

class LineDiscoveryTest : public ::testing::Test {
 protected:
  // The labels listed so far: the first m_nPortCount line names.
  std::vector<std::string> Labels() const {
    return {doc.m_astrLineNames.begin(), doc.m_astrLineNames.begin() + doc.m_nPortCount};
  }
  // True when no app, line or call handle is left open in the fake service.
  bool AllReleased() const { return tapi.OpenApps() + tapi.OpenLines() + tapi.OpenCalls() == 0; }

  CZefraDoc doc;
  AppState app;
  test::FakeClock clock;
  test::ScriptedFrontEnd ui{doc, clock};
  FakeTelephony tapi;
  // Built after the document, state, front end and fake it is given, in declaration order.
  LineDiscovery lines{doc, app, ui, tapi};
};

// With no telephony the box appears once per call. Discovery is still marked done and the no-lines
// flag is set, while the port count is left for probing to fill.
TEST_F(LineDiscoveryTest, WithoutTelephonyItSaysSoOnceAndLeavesTheListToProbing) {
  UnavailableTelephony none;
  LineDiscovery noLines{doc, app, ui, none};
  doc.m_nPortCount = 3;
  EXPECT_EQ(noLines.EnumerateModemLines(), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "lineInitialize failed: LINEERR_OPERATIONUNAVAIL.\n");
  EXPECT_EQ(ui.boxes[0].caption, "Zefra");
  EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(app.m_bDiscoveryDone, 1);
  EXPECT_EQ(doc.m_bNoLineDevices, 1);
  EXPECT_EQ(doc.m_nPortCount, 3);  // the list is not touched

  EXPECT_EQ(noLines.OpenLineComPort(0), 0);
  EXPECT_EQ(ui.boxes.back().text, "lineInitialize failed: LINEERR_OPERATIONUNAVAIL.\n");
}

// An empty name and a missing name get fixed labels, and the listing shows no box.
TEST_F(LineDiscoveryTest, LabelsComeFromTheLineNames) {
  tapi.devices = {FakeTelephony::Line("Korvo Tessin 33.6"), FakeTelephony::Line(""),
                  FakeTelephony::UnnamedLine(), FakeTelephony::Line("Calvent Rack 4")};
  EXPECT_EQ(lines.EnumerateModemLines(), 0);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Korvo Tessin 33.6", "Line Name is Empty",
                                                "Line Unnamed", "Calvent Rack 4"}));
  EXPECT_EQ(doc.m_bNoLineDevices, 0);
  EXPECT_EQ(app.m_bDiscoveryDone, 1);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(tapi.appName, "Korvo Zefra");
  // Each line is opened only to read its status: no privileges, no media modes, no call.
  EXPECT_EQ(tapi.privileges, std::vector<uint32_t>(4, LINECALLPRIVILEGE_NONE));
  EXPECT_EQ(tapi.mediaModes, std::vector<uint32_t>(4, 0));
  EXPECT_EQ(tapi.openedWithParams, std::vector<bool>(4, false));
  EXPECT_EQ(tapi.Count("lineClose"), 4);
  EXPECT_EQ(tapi.calls.back(), "lineShutdown");
  EXPECT_TRUE(AllReleased());
  // The provider list is requested right after initialisation, at version 0x10004.
  EXPECT_EQ(tapi.calls[1], "lineGetProviderList 0x10004");
}

// With no devices no capabilities are queried; a later listing that finds a device clears the flag
// again.
TEST_F(LineDiscoveryTest, NoLineDevices) {
  EXPECT_EQ(lines.EnumerateModemLines(), 0);
  EXPECT_EQ(doc.m_bNoLineDevices, 1);
  EXPECT_EQ(tapi.Count("lineGetDevCaps"), 0);
  EXPECT_TRUE(AllReleased());
  EXPECT_TRUE(ui.boxes.empty());

  tapi.devices = {FakeTelephony::Line("A")};
  lines.EnumerateModemLines();
  EXPECT_EQ(doc.m_bNoLineDevices, 0);  // cleared by every enumeration
}

// Capabilities are first asked at version 1.4; a line that only accepts 1.3 is opened with 1.3,
// both when listing and later in OpenLineComPort.
TEST_F(LineDiscoveryTest, ALineThatRefusesVersion14IsListedAndOpenedWith13) {
  LineDevice old = FakeTelephony::Line("Old modem", "COM2");
  old.highestApiVersion = kTapiVersion13;
  tapi.devices = {old};
  lines.EnumerateModemLines();
  EXPECT_EQ(Labels(), std::vector<std::string>{"Old modem"});
  EXPECT_EQ(doc.m_dwTapiApiVersion, kTapiVersion13);
  EXPECT_EQ(tapi.Count("lineGetDevCaps 0 v=0x10004"), 1);
  EXPECT_EQ(tapi.Count("lineOpen 0 v=0x10003"), 1);

  EXPECT_EQ(lines.OpenLineComPort(0), 1);
  EXPECT_EQ(tapi.Count("lineOpen 0 v=0x10003"), 2);
  EXPECT_EQ(doc.m_dwTapiApiVersion, kTapiVersion13);
}

// The document keeps only the last line's version, yet each line is reopened with the version it
// accepted itself.
TEST_F(LineDiscoveryTest, EachLineIsOpenedWithTheVersionItAccepted) {
  LineDevice old = FakeTelephony::Line("Old modem", "COM2");
  old.highestApiVersion = kTapiVersion13;
  LineDevice current = FakeTelephony::Line("New modem", "COM3");
  current.lowestApiVersion = kTapiVersion14;
  tapi.devices = {old, current};
  lines.EnumerateModemLines();
  EXPECT_EQ(doc.m_dwTapiApiVersion, kTapiVersion14);  // that of the last line listed
  EXPECT_EQ(lines.OpenLineComPort(0), 1);
  EXPECT_EQ(doc.m_strPortName, "COM2");
  EXPECT_EQ(lines.OpenLineComPort(1), 1);
  EXPECT_EQ(doc.m_strPortName, "COM3");
  EXPECT_TRUE(ui.boxes.empty());
}

// Listing stops at 66 lines, and the 67th device's capabilities are never read.
TEST_F(LineDiscoveryTest, OnlyTheFirst66LinesAreListed) {
  for (int i = 0; i < 67; ++i) tapi.devices.push_back(FakeTelephony::Line("Line " + std::to_string(i)));
  lines.EnumerateModemLines();
  EXPECT_EQ(doc.m_nPortCount, 66);
  EXPECT_EQ(doc.m_astrLineNames.size(), 66u);
  EXPECT_EQ(doc.m_astrLineNames[65], "Line 65");
  EXPECT_EQ(tapi.Count("lineGetDevCaps 66"), 0);
  EXPECT_TRUE(AllReleased());
}

// Both buffers start at 2024 bytes. The provider buffer is requested again once, larger, for 400
// providers. The capability buffer grows to the fixed part plus 3001 for the 3000-character name
// and keeps that size for the next line.
TEST_F(LineDiscoveryTest, BuffersGrowToWhatTheServiceNeeds) {
  const std::string longName(3000, 'M');
  tapi.devices = {FakeTelephony::Line("Short"), FakeTelephony::Line(longName),
                  FakeTelephony::Line("After")};
  tapi.providerCount = 400;
  lines.EnumerateModemLines();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Short", longName, "After"}));
  ASSERT_EQ(tapi.providerBufferSizes.size(), 2u);
  EXPECT_EQ(tapi.providerBufferSizes[0], 2024u);
  EXPECT_GT(tapi.providerBufferSizes[1], 2024u);
  EXPECT_EQ(lines.m_providerList.TotalSize(), tapi.providerBufferSizes[1]);
  // The capability buffer grew once, for the long name, and stays grown.
  EXPECT_EQ(tapi.devCapsBufferSizes,
            (std::vector<uint32_t>{2024, 2024, DevCaps::kFixedSize + 3001,
                                   DevCaps::kFixedSize + 3001}));
  EXPECT_EQ(lines.m_devCaps.TotalSize(), DevCaps::kFixedSize + 3001);
}

// A capability failure at both versions is silent and leaves that slot's earlier text. An open
// failure is reported and empties its slot, and the count still includes both.
TEST_F(LineDiscoveryTest, FailuresWhileListing) {
  tapi.devices = {FakeTelephony::Line("Zero"), FakeTelephony::Line("One"),
                  FakeTelephony::Line("Two"), FakeTelephony::Line("Three")};
  tapi.Fail("lineGetDevCaps", LINEERR_NODRIVER, 1);  // both versions: silent
  tapi.Fail("lineOpen", LINEERR_ALLOCATED, 2);
  doc.m_astrLineNames[1] = "earlier";
  lines.EnumerateModemLines();
  EXPECT_EQ(doc.m_astrLineNames[0], "Zero");
  EXPECT_EQ(doc.m_astrLineNames[1], "earlier");
  EXPECT_EQ(doc.m_astrLineNames[2], "");
  EXPECT_EQ(doc.m_astrLineNames[3], "Three");
  EXPECT_EQ(doc.m_nPortCount, 4);
  EXPECT_EQ(ui.BoxTexts(), std::vector<std::string>{"lineOpen error: LINEERR_ALLOCATED\n"});
  // Two capability requests for device 1 show the retry at the lower version.
  EXPECT_EQ(tapi.Count("lineGetDevCaps 1"), 2);
  EXPECT_TRUE(AllReleased());
}

// After a status failure the line is not closed one by one, yet the final shutdown leaves nothing
// open.
TEST_F(LineDiscoveryTest, AStatusFailureLeavesTheLineToTheShutdown) {
  tapi.devices = {FakeTelephony::Line("Zero")};
  tapi.Fail("lineGetLineDevStatus", LINEERR_RESOURCEUNAVAIL);
  lines.EnumerateModemLines();
  EXPECT_EQ(ui.BoxTexts(),
            std::vector<std::string>{"lineGetLineDevStatus error: LINEERR_RESOURCEUNAVAIL\n"});
  EXPECT_EQ(doc.m_astrLineNames[0], "");
  EXPECT_EQ(tapi.Count("lineClose"), 0);
  EXPECT_TRUE(AllReleased());
}

// A provider list failure ends the listing with no box and counts as having no line devices.
TEST_F(LineDiscoveryTest, AProviderListFailureEndsTheListingQuietly) {
  tapi.devices = {FakeTelephony::Line("Zero")};
  tapi.Fail("lineGetProviderList", LINEERR_NOMEM);
  lines.EnumerateModemLines();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(tapi.Count("lineGetDevCaps"), 0);
  EXPECT_EQ(doc.m_bNoLineDevices, 1);
  EXPECT_TRUE(AllReleased());
}

// Opening pumps events once. It uses the discovery object as the callback instance and makes a
// 112-byte passthrough data call with zero rates. Both open flags end cleared once everything is
// released.
TEST_F(LineDiscoveryTest, OpenLineComPortGivesThePortNameAndReleasesTheLine) {
  tapi.devices = {FakeTelephony::Line("A", "COM1"), FakeTelephony::Line("B", "COM7")};
  lines.EnumerateModemLines();
  tapi.calls.clear();
  const int pumpsBefore = ui.pumps;
  EXPECT_EQ(lines.OpenLineComPort(1), 1);
  EXPECT_EQ(doc.m_strPortName, "COM7");
  EXPECT_EQ(doc.m_bLineOpen, 0);
  EXPECT_EQ(doc.m_bPortOpen, 0);
  EXPECT_EQ(tapi.calls, (std::vector<std::string>{
                            "lineInitialize", "lineOpen 1 v=0x10004", "lineMakeCall",
                            "lineGetID comm/datamodem/portname", "lineDrop", "lineClose",
                            "lineShutdown"}));
  EXPECT_EQ(ui.pumps, pumpsBefore + 1);
  EXPECT_EQ(tapi.mediaModes.back(), LINEMEDIAMODE_DATAMODEM);
  EXPECT_EQ(tapi.privileges.back(), LINECALLPRIVILEGE_NONE);
  EXPECT_EQ(tapi.callbackInstances.back(), reinterpret_cast<uintptr_t>(&lines));
  EXPECT_EQ(tapi.callParams.dwTotalSize, 112u);
  EXPECT_EQ(tapi.callParams.dwBearerMode, LINEBEARERMODE_PASSTHROUGH);
  EXPECT_EQ(tapi.callParams.dwMediaMode, LINEMEDIAMODE_DATAMODEM);
  EXPECT_EQ(tapi.callParams.dwMinRate + tapi.callParams.dwMaxRate, 0u);
  EXPECT_TRUE(AllReleased());
  EXPECT_TRUE(ui.boxes.empty());
}

// Each case uses a fresh fake and front end but the shared document. Only initialisation and open
// failures are reported, the port name keeps its earlier value, and every handle is released.
TEST_F(LineDiscoveryTest, OpenLineComPortFailures) {
  const struct {
    const char* op;
    int32_t code;
    const char* box;  // nullptr: silent
  } cases[] = {
      {"lineInitialize", LINEERR_NOMEM, "lineInitialize failed: LINEERR_NOMEM.\n"},
      {"lineOpen", LINEERR_INUSE, "Tapi line open failed: LINEERR_INUSE.\n"},
      {"lineMakeCall", LINEERR_RESOURCEUNAVAIL, nullptr},
      {"lineGetID", LINEERR_OPERATIONFAILED, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    FakeTelephony t;
    test::ScriptedFrontEnd u{doc, clock};
    LineDiscovery d{doc, app, u, t};
    t.devices = {FakeTelephony::Line("A", "COM4")};
    t.Fail(c.op, c.code);
    doc.m_strPortName = "before";
    EXPECT_EQ(d.OpenLineComPort(0), 0);
    EXPECT_EQ(doc.m_strPortName, "before");
    EXPECT_EQ(u.BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    EXPECT_EQ(t.OpenApps() + t.OpenLines() + t.OpenCalls(), 0u);
  }
}

// No listing is needed first. A line with no port fails silently, and only the bad device index is
// reported.
TEST_F(LineDiscoveryTest, ALineWithoutAPortDoesNotOpen) {
  tapi.devices = {FakeTelephony::Line("A")};
  EXPECT_EQ(lines.OpenLineComPort(0), 0);
  EXPECT_EQ(lines.OpenLineComPort(5), 0);  // no such device
  EXPECT_EQ(ui.BoxTexts(),
            std::vector<std::string>{"Tapi line open failed: LINEERR_BADDEVICEID.\n"});
  EXPECT_TRUE(AllReleased());
}

// Without an open line, releasing makes no telephony call.
TEST_F(LineDiscoveryTest, ReleaseLineWithoutALineDoesNothing) {
  lines.ReleaseLine();
  EXPECT_TRUE(tapi.calls.empty());
}

}  // namespace
}  // namespace zefra
