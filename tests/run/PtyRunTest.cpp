// Whole upgrade runs of the engine on pseudo-terminals against simulated modems, in real
// time: the outcome a run reports must be the one the modems gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "ModemSimulator.h"
#include "SRecord.h"
#include "fakes/RealTimeHarness.h"
#include "protocols/ProtocolFixture.h"
#include "run/ZefraEngine.h"

namespace zefra::test {
namespace {

class PtyRunTest : public ::testing::Test {
 protected:
  void Start(std::vector<sim::ModemOptions> modems) {
    for (size_t i = 0; i < modems.size(); ++i) {
      modems[i].comNumber = static_cast<int>(i) + 1;
      modems[i].settings["image"] = dir.path() + "/got" + std::to_string(i + 1) + ".s37";
      modems[i].settings["program-ms"] = "100";
    }
    std::string error;
    ASSERT_TRUE(sim.Start(modems, &error)) << error;
    h = std::make_unique<RealTimeHarness>(sim.PortsList());
    engine = std::make_unique<ZefraEngine>(h->ctx);
    CZefraDoc& doc = h->doc;
    doc.m_strBrandName = "Korvo";
    doc.m_strSupportPhone = "555 0100";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 13;
    doc.m_szSettingsDir = dir.path() + "/";
    doc.m_strFirmwareFile = "fw.s37";
    dir.Write("fw.s37", image);
  }
  sim::ModemOptions Modem(const std::string& family, const std::string& ident) {
    sim::ModemOptions o;
    o.family = family;
    o.identity = {{"ati3", ident}};
    return o;
  }
  // Detection as the settings ask for it, on COM1 to COMn.
  void Detect(int ports) {
    std::vector<int> numbers;
    for (int n = 1; n <= ports; ++n) numbers.push_back(n);
    h->doc.m_bDetectRequested = 1;
    engine->DetectModemsOnPorts(numbers);
  }
  void Run() {
    h->doc.m_bUpgradeInProgress = 1;
    engine->Run().OnRunUpgrade();
  }
  std::string Got(int n) const {
    return ReadAll(dir.path() + "/got" + std::to_string(n) + ".s37");
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScratchDir dir;
  const std::string image = sim::MakeSRecordImage(1500, 32, 30);
  sim::ModemSimulator sim;
  std::unique_ptr<RealTimeHarness> h;
  std::unique_ptr<ZefraEngine> engine;
};

TEST_F(PtyRunTest, ARackPortLockedAfterDetectionIsReportedAsFailed) {
  // The second rack modem answers detection; then another program takes its port.
  sim::ModemOptions locked = Modem("calvent", "Calvent 2.10");
  locked.faults.lock = true;
  locked.faults.lockOn = "ati3";
  Start({Modem("calvent", "Calvent 2.10"), locked});
  CZefraDoc& doc = h->doc;
  doc.m_nModemFamily = kFamilyCalvent;
  doc.m_strProductName = "Calvent";
  doc.m_strAtCommand1 = "ati3";
  doc.m_strResponse1 = "Calvent";
  doc.m_bUpgradeAllRackModems = 1;
  Detect(2);
  ASSERT_EQ(doc.m_nPortCount, 2);
  ASSERT_EQ(doc.m_abRackPort[1], 1);
  ASSERT_TRUE(sim.Modem(1).WaitForNote("locked", 20000));

  Run();
  const auto& log = h->ui.logLines;
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end() - 1),
            (std::vector<std::string>{"Korvo Calvent on COM1 upgrade successful",
                                      "Korvo Calvent on COM2 upgrade unsuccessful",
                                      "Some Calvent rack modems failed firmware upgrade!"}));
  // The locked port, and only it, is named in the closing account.
  EXPECT_EQ(log.back().rfind("The upgrade failed on COM2 (", 0), 0u) << log.back();
  EXPECT_NE(log.back().find("): the port did not open"), std::string::npos) << log.back();
  EXPECT_EQ(doc.m_strOutcome, "Firmware upgrade failed");
  EXPECT_EQ(doc.m_bUpgradePassed, 0);
  EXPECT_EQ(Got(1), image);
  EXPECT_EQ(Got(2), "");
  // The port takes part again in a later run, when it opens.
  EXPECT_EQ(doc.m_anPortActive[1], 2);
  EXPECT_EQ(doc.m_anPortSaved[1], 0);
}

TEST_F(PtyRunTest, ASetUpThatEndsAbortedStartsNoDownload) {
  // "Auto" for a Tessin modem that answers at 19,200 and 28,800 bps only: the search ends
  // at 38,400 with "Unable to auto baud modem".
  sim::ModemOptions tessin = Modem("tessin", "Tessin 33.6");
  tessin.rates = {19200, 28800};
  Start({tessin});
  CZefraDoc& doc = h->doc;
  doc.m_nModemFamily = kFamilyTessin;
  doc.m_strProductName = "Tessin";
  doc.m_nBaudRateIndex = 14;
  doc.m_bModemsDetected = 1;
  doc.m_nPortCount = 1;
  doc.m_anPortActive[0] = 1;
  doc.m_astrPortNames[0] = "COM1";
  doc.m_astrLineNames[0] = "Korvo Tessin on COM1";
  doc.m_strSelectedModem = "Korvo Tessin on COM1";
  doc.m_nPortOpenMode = 3;
  doc.m_strLoadModuleFile = "ld.s37";
  dir.Write("ld.s37", sim::MakeSRecordImage(300, 16, 31, "\r\n", "loader"));

  Run();
  EXPECT_EQ(h->ui.BoxTexts(),
            (std::vector<std::string>{
                "Begin Tessin upgrade?\nWARNING: Do not interrupt upgrade process!",
                "Unable to auto baud modem", "Program Aborted"}));
  EXPECT_EQ(h->ui.logLines.back(), "ABORTED: Firmware upgrade aborted...");
  EXPECT_EQ(doc.m_bPortOpen, 0);
  const auto commands = sim.Modem(0).Commands();
  EXPECT_TRUE(std::all_of(commands.begin(), commands.end(),
                          [](const std::string& c) { return c == "at&f"; }));
}

}  // namespace
}  // namespace zefra::test
