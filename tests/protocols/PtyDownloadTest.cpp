// Whole downloads on pseudo-terminals against the simulator, in real time: each family once,
// the simulator keeping what it received, and the faults that only a real line shows.
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "ModemSimulator.h"
#include "ProtocolFixture.h"
#include "fakes/RealTimeHarness.h"

namespace zefra::test {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PtyDownloadTest : public ::testing::Test {
 protected:
  // One modem (or a rack of n) of the family, each keeping its image in the scratch folder.
  void StartModems(const std::string& family, int count = 1,
                   const std::map<std::string, std::string>& settings = {},
                   const std::map<int, std::map<std::string, std::string>>& perModem = {}) {
    std::vector<sim::ModemOptions> modems(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto& o = modems[static_cast<size_t>(i)];
      o.family = family;
      o.comNumber = i + 1;
      o.settings = settings;
      o.settings["image"] = Got(i + 1);
      o.settings["loader-image"] = dir.path() + "/got-loader.s37";
      o.settings["program-ms"] = "100";
      auto extra = perModem.find(i + 1);
      if (extra != perModem.end())
        for (const auto& [k, v] : extra->second) o.settings[k] = v;
    }
    std::string error;
    ASSERT_TRUE(sim.Start(modems, &error)) << error;
    h = std::make_unique<RealTimeHarness>(sim.PortsSpec());
    validator = std::make_unique<ModemValidator>(h->ctx, h->link);
    protocols = std::make_unique<Protocols>(h->ctx, h->link, *validator);
  }
  std::string Got(int n) const { return dir.path() + "/got" + std::to_string(n) + ".s37"; }

  // The host's set-up as a run makes it: port by name, 115,200 bps (no baud search).
  void SetUpHost(int family, int rackPorts = 0) {
    CZefraDoc& doc = h->doc;
    doc.m_nModemFamily = family;
    doc.m_nPortOpenMode = 3;
    doc.m_strPortName = "COM1";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 13;
    doc.m_strSelectedModem = "Korvo modem on COM1";
    doc.m_strBrandName = "Korvo";
    doc.m_strSupportPhone = "555 0100";
    doc.m_szSettingsDir = dir.path() + "/";
    doc.m_nPortCount = rackPorts;
    for (int k = 0; k < rackPorts; ++k) {
      doc.m_anPortActive[k] = k + 1;
      doc.m_astrPortNames[k] = "COM" + std::to_string(k + 1);
      doc.m_astrLineNames[k] = "Korvo Calvent on COM" + std::to_string(k + 1);
    }
    h->link.OpenModemPort();
    ASSERT_EQ(doc.m_bPortOpen, 1) << (h->ui.boxes.empty() ? "" : h->ui.boxes[0].text);
  }
  void SetImage(const std::string& bytes) {
    dir.Write("fw.s37", bytes);
    h->doc.m_strFirmwareFile = "fw.s37";
  }

  ScratchDir dir;
  sim::ModemSimulator sim;
  std::unique_ptr<RealTimeHarness> h;
  std::unique_ptr<ModemValidator> validator;
  std::unique_ptr<Protocols> protocols;
};

TEST_F(PtyDownloadTest, TessinTakesLoaderAndFirmwareByteForByte) {
  StartModems("tessin");
  SetUpHost(kFamilyTessin);
  const std::string loader = sim::MakeSRecordImage(600, 16, 2, "\r\n", "loader");
  const std::string firmware = sim::MakeSRecordImage(12000, 32, 3, "\r\r\n");
  dir.Write("ld.s37", loader);
  h->doc.m_strLoadModuleFile = "ld.s37";
  SetImage(firmware);
  EXPECT_EQ(protocols->RunLoaderDownload(), 0);
  EXPECT_EQ(ReadAll(dir.path() + "/got-loader.s37"), loader);
  EXPECT_EQ(ReadAll(Got(1)), firmware);
  EXPECT_EQ(sim.Modem(0).Notes()["bad-lines"], "0");
  EXPECT_EQ(h->ui.logLines.back(), "Modem successfully programmed");
}

TEST_F(PtyDownloadTest, TessinFromAnUpgradeExecutable) {
  StartModems("tessin");
  SetUpHost(kFamilyTessin);
  const std::string loader = sim::MakeSRecordImage(300, 16, 4, "\r\n", "loader");
  const std::string firmware = sim::MakeSRecordImage(5000, 32, 5);
  // The package as the builder lays it out.
  const std::string program(4096, '\x7f'), settings(200, 'z');
  std::string file = program + Block("ZEFRA_EXE_END_OF_FILE", program.size()) +
                     settings + Block("ZEFRA_ZSP_END_OF_FILE", settings.size()) +
                     loader + Block("ZEFRA_MODULE_END_OF_FILE", loader.size()) +
                     firmware + Block("ZEFRA_FIRMWARE_END_OF_FILE", firmware.size());
  h->app.m_bUpgradeExe = 1;
  h->app.m_strProgramFile = dir.Write("upgrade", file);
  h->doc.m_nExeSize = program.size();
  h->doc.m_nSettingsSize = settings.size();
  h->doc.m_nLoadModuleSize = loader.size();
  h->doc.m_nFirmwareSize = firmware.size();
  h->doc.m_strLoadModuleFile = "not-here.s37";
  h->doc.m_strFirmwareFile = "not-here-either.s37";
  EXPECT_EQ(protocols->RunLoaderDownload(), 0);
  EXPECT_EQ(ReadAll(dir.path() + "/got-loader.s37"), loader);
  EXPECT_EQ(ReadAll(Got(1)), firmware);
}

TEST_F(PtyDownloadTest, VelomaTakesTheImageByteForByte) {
  StartModems("veloma");
  SetUpHost(kFamilyVeloma);
  const std::string image = sim::MakeSRecordImage(2000, 32, 6);
  SetImage(image);
  EXPECT_EQ(protocols->RunSingleModemDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  EXPECT_TRUE(h->ui.Logged("Modem EEPROM erasing..."));
  EXPECT_TRUE(h->ui.Logged("Modem EEPROM programming..."));
  EXPECT_EQ(sim.Modem(0).Commands(),
            (std::vector<std::string>{"at&f", "at&f", "at%rom"}));
}

TEST_F(PtyDownloadTest, VelomaThatOnlyFlashesAt19200GetsItThroughTheFallback) {
  StartModems("veloma", 1, {{"flash-rate", "19200"}});
  SetUpHost(kFamilyVeloma);
  const std::string image = sim::MakeSRecordImage(500, 32, 7);
  SetImage(image);
  EXPECT_EQ(protocols->RunSingleModemDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  EXPECT_EQ(sim.Modem(0).LastHostRate(), 19200u);  // the line really changed its rate
  EXPECT_EQ(sim.Modem(0).Commands().back(), "at!flash");
  EXPECT_EQ(h->link.m_bSlowLink, 1);
  EXPECT_TRUE(h->ui.Logged("Resetting baud rate to 19,200bps"));
  EXPECT_TRUE(h->ui.Logged("Baud rate setting completed"));
}

TEST_F(PtyDownloadTest, PcCardTakesTheImageByteForByte) {
  StartModems("pccard");
  SetUpHost(kFamilyPcCard);
  const std::string image = sim::MakeSRecordImage(20000, 32, 8);
  SetImage(image);
  EXPECT_EQ(protocols->RunSingleModemDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
}

TEST_F(PtyDownloadTest, PramondWithBlockReportsSplitOverTwoReads) {
  StartModems("pramond", 1, {{"split-reports", "1"}, {"split-ms", "5"}, {"block-lines", "40"}});
  SetUpHost(kFamilyPramond);
  const std::string image = sim::MakeSRecordImage(4800, 32, 9);  // 152 lines: 4 blocks
  SetImage(image);
  // A pseudo-terminal takes a whole image at once, where a serial line takes a line in a few
  // milliseconds: a front end that spends a millisecond on its events each line keeps the
  // host at a line's pace, so the monitor's reports come while the image goes out.
  h->ui.onPump = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  EXPECT_EQ(protocols->RunBootPromptDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  std::vector<std::string> blocks;
  for (const auto& l : h->ui.logLines)
    if (l.find("lock number") != std::string::npos) blocks.push_back(l);
  EXPECT_EQ(blocks, (std::vector<std::string>{
                        "Erasing block number 1", "Block number 1 erased successfully",
                        "Erasing block number 2", "Block number 2 erased successfully",
                        "Erasing block number 3", "Block number 3 erased successfully",
                        "Erasing block number 4", "Block number 4 erased successfully"}));
  EXPECT_EQ(h->ui.logLines.back(), "Modem firmware successfully booted");
}

TEST_F(PtyDownloadTest, RackProgramsEveryModem) {
  StartModems("calvent", 3);
  SetUpHost(kFamilyCalvent, 3);
  const std::string image = sim::MakeSRecordImage(1500, 32, 10);
  SetImage(image);
  EXPECT_EQ(protocols->RunRackDownload(), 0);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadAll(Got(n)), image) << n;
  EXPECT_EQ(h->ui.logLines.back(), "All Calvent rack modems successfully programmed");
}

TEST_F(PtyDownloadTest, RackPortThatHangsUpDropsOutAndIsReported) {
  StartModems("calvent", 3, {}, {{2, {{"hangup-at-line", "10"}}}});
  SetUpHost(kFamilyCalvent, 3);
  const std::string image = sim::MakeSRecordImage(1500, 32, 11);
  SetImage(image);
  EXPECT_EQ(protocols->RunRackDownload(), 1);
  EXPECT_EQ(ReadAll(Got(1)), image);
  EXPECT_EQ(ReadAll(Got(3)), image);
  EXPECT_TRUE(sim.Modem(1).HungUp());
  std::vector<std::string> report(h->ui.logLines.end() - 4, h->ui.logLines.end());
  EXPECT_EQ(report, (std::vector<std::string>{"Korvo Calvent on COM1 upgrade successful",
                                              "Korvo Calvent on COM2 upgrade unsuccessful",
                                              "Korvo Calvent on COM3 upgrade successful",
                                              "Some Calvent rack modems failed firmware upgrade!"}));
  EXPECT_TRUE(h->ui.boxes.empty());  // no failure box: the port report says it
}

}  // namespace
}  // namespace zefra::test
