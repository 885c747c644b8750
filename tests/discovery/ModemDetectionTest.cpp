/*
 * Tests the detection step that fills the document's modem list from telephony lines or, when none
 * are listed, from a port probe passed in as a callable. The fixture pre-fills the lists with
 * stale values so each test can see what detection resets. A lambda stands in for the prober by
 * writing ports and labels for the first probeFinds entries. The tests cover when detection runs
 * at all, how line names and rack flags are taken, when probing replaces lines for good, and what
 * is told when nothing is found or the probe is stopped.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemDetection.h"
#include "discovery/UnavailableTelephony.h"
#include "fakes/FakeTelephony.h"
#include "fakes/ScriptedFrontEnd.h"

namespace zefra::test {
namespace {

// This is the exact box text expected when neither lines nor the probe find a modem.
const char* const kNoModems = "No modems found on system, Check power and cables";

class ModemDetectionTest : public ::testing::Test {
 protected:
  ModemDetectionTest() {
    doc.m_bDetectRequested = 1;
    // What an earlier detection left behind.
    doc.m_anPortActive.fill(7);
    doc.m_anPortSaved.fill(7);
    doc.m_abRackPort.fill(1);
    for (auto& name : doc.m_astrLineNames) name = "old";
  }
  void Detect() { DetectModems(doc, ui, lines, probe); }

  CZefraDoc doc;
  AppState app;
  FakeClock clock;
  ScriptedFrontEnd ui{doc, clock};
  FakeTelephony tapi;
  LineDiscovery lines{doc, app, ui, tapi};
  // Stands for the port probe: finds `probeFinds` modems.
  int probes = 0;
  int probeFinds = 1;
  // Entry k gets port k+2, so entry 0 is COM2. The count is left untouched when nothing is found,
  // and the return of 1 or 0 tells whether anything was.
  PortProbe probe = [this] {
    ++probes;
    for (int k = 0; k < probeFinds; ++k) {
      doc.m_anPortActive[k] = k + 2;
      doc.m_astrLineNames[k] = "Unknown Modem on COM" + std::to_string(k + 2);
    }
    if (probeFinds) doc.m_nPortCount = probeFinds;
    return probeFinds ? 1 : 0;
  };
};

// Checks the defaults a new document starts from; the other tests begin from them.
TEST_F(ModemDetectionTest, LinuxReachesPortsThroughLinesFirst) {
  CZefraDoc fresh;
  EXPECT_EQ(fresh.m_nPortOpenMode, 4);
  EXPECT_EQ(fresh.m_bWin98OrNT, 1);
}

TEST_F(ModemDetectionTest, RunsOnlyWhenRequestedAndNotYetDone) {
  doc.m_bDetectRequested = 0;
  Detect();
  EXPECT_TRUE(tapi.calls.empty());
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(doc.m_anPortActive[0], 7);

  // When detection already ran, the request is consumed, but neither telephony nor the probe is
  // touched.
  doc.m_bDetectRequested = 1;
  doc.m_bModemsDetected = 1;
  Detect();
  EXPECT_EQ(doc.m_bDetectRequested, 0);
  EXPECT_TRUE(tapi.calls.empty());
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(doc.m_anPortActive[0], 7);
}

// The unnamed line still counts, giving four entries. Only the capitalised "Calvent" marks a rack,
// so entry 3, "calvent lower case", stays 0. Entry 4 is cleared while entry 65 keeps its stale
// name, and both port arrays end zeroed.
TEST_F(ModemDetectionTest, ModemLinesAreListedAndCalventLinesMarkedAsRackModems) {
  tapi.devices = {FakeTelephony::Line("Korvo Tessin USB 56K"),
                  FakeTelephony::Line("Korvo Calvent Rack 3"), FakeTelephony::UnnamedLine(),
                  FakeTelephony::Line("calvent lower case")};
  Detect();
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(doc.m_nPortCount, 4);
  EXPECT_EQ(doc.m_astrLineNames[0], "Korvo Tessin USB 56K");
  EXPECT_EQ(doc.m_astrLineNames[4], "");   // emptied
  EXPECT_EQ(doc.m_astrLineNames[65], "old");  // the last entry is not part of the list
  EXPECT_EQ((std::vector<int32_t>(doc.m_abRackPort.begin(), doc.m_abRackPort.begin() + 5)),
            (std::vector<int32_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(doc.m_bRackModemsPresent, 1);
  EXPECT_EQ(doc.m_anPortActive, decltype(doc.m_anPortActive){});
  EXPECT_EQ(doc.m_anPortSaved, decltype(doc.m_anPortSaved){});
  EXPECT_EQ(doc.m_bModemsDetected, 1);
  EXPECT_EQ(doc.m_bDetectRequested, 0);
  EXPECT_EQ(doc.m_nPortOpenMode, 4);
  EXPECT_EQ(app.m_bDiscoveryDone, 1);
  EXPECT_TRUE(ui.boxes.empty());
}

// No lines are listed, so the probe runs and the mode becomes 3. The second run shows mode 3 skips
// telephony: lineInitialize is still counted once although a line now exists.
TEST_F(ModemDetectionTest, WithoutLineDevicesThePortsAreProbedAndThenOpenedByName) {
  Detect();
  EXPECT_EQ(tapi.Count("lineInitialize"), 1);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(doc.m_nPortOpenMode, 3);
  EXPECT_EQ(doc.m_bModemsDetected, 1);
  EXPECT_EQ(doc.m_astrLineNames[0], "Unknown Modem on COM2");
  EXPECT_EQ(doc.m_abRackPort[0], 0);
  EXPECT_TRUE(ui.boxes.empty());

  // From now on the ports are probed without asking for lines.
  doc.m_bDetectRequested = 1;
  doc.m_bModemsDetected = 0;
  tapi.devices = {FakeTelephony::Line("Plugged in later")};
  Detect();
  EXPECT_EQ(tapi.Count("lineInitialize"), 1);
  EXPECT_EQ(probes, 2);
}

TEST_F(ModemDetectionTest, NothingFoundIsTold) {
  probeFinds = 0;
  // Entry 0's stale name is emptied even though the probe writes nothing.
  doc.m_nPortCount = 2;
  Detect();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, kNoModems);
  EXPECT_EQ(ui.boxes[0].caption, "Zefra");
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(doc.m_bModemsDetected, 0);
  EXPECT_EQ(doc.m_bDetectRequested, 0);
  EXPECT_EQ(doc.m_astrLineNames[0], "");
}

TEST_F(ModemDetectionTest, AProbeThePersonStoppedIsNotToldAsNoModems) {
  const struct {
    int finds;
    bool stopped;
    int probeStopped, detected;
    size_t boxes;
  } cases[] = {
      {0, true, 1, 0, 0},   // stopped before any modem answered
      {1, true, 0, 1, 0},   // stopped after one did: what it found stands
      {0, false, 0, 0, 1},  // ran to its end and found nothing
  };
  // Each case presets m_bProbeStopped to the opposite of the expected value, so the assertion
  // proves detection wrote it. Mode 3 keeps lines out. Only a probe that ran to its end with
  // nothing found shows the box.
  for (const auto& c : cases) {
    ui.boxes.clear();
    probeFinds = c.finds;
    ui.probingCancelled = c.stopped;
    doc.m_bDetectRequested = 1;
    doc.m_bModemsDetected = 0;
    doc.m_bProbeStopped = 1 - c.probeStopped;
    doc.m_nPortOpenMode = 3;
    Detect();
    EXPECT_EQ(doc.m_bProbeStopped, c.probeStopped) << c.finds << c.stopped;
    EXPECT_EQ(doc.m_bModemsDetected, c.detected) << c.finds << c.stopped;
    EXPECT_EQ(ui.boxes.size(), c.boxes) << c.finds << c.stopped;
  }
}

TEST_F(ModemDetectionTest, RacksAndPortsByNameAreAlwaysProbed) {
  const struct {
    int family, mode;
  } cases[] = {{kFamilyCalvent, 4}, {kFamilyTessin, 3}, {kFamilyCalvent, 3}};
  // Calvent in mode 4, or any family in mode 3, skips telephony even with a line listed and keeps
  // the given mode. The trace value only labels the case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family * 10 + c.mode);
    tapi.calls.clear();
    tapi.devices = {FakeTelephony::Line("Korvo Calvent Rack 1")};
    probes = 0;
    doc.m_nModemFamily = c.family;
    doc.m_nPortOpenMode = c.mode;
    doc.m_bDetectRequested = 1;
    doc.m_bModemsDetected = 0;
    Detect();
    EXPECT_TRUE(tapi.calls.empty());
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(doc.m_nPortOpenMode, c.mode);
    EXPECT_EQ(doc.m_bModemsDetected, 1);
  }
}

TEST_F(ModemDetectionTest, WithoutATelephonyServiceThePortsAreProbed) {
  UnavailableTelephony none;
  LineDiscovery noLines{doc, app, ui, none};
  // The unavailable service's lineInitialize error is shown as a box. Detection then falls back to
  // the probe and switches to mode 3, as when no lines exist.
  DetectModems(doc, ui, noLines, probe);
  EXPECT_EQ(ui.BoxTexts(),
            std::vector<std::string>{"lineInitialize failed: LINEERR_OPERATIONUNAVAIL.\n"});
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(doc.m_nPortOpenMode, 3);
  EXPECT_EQ(doc.m_bModemsDetected, 1);
}

}  // namespace
}  // namespace zefra::test
