// Whole downloads on pseudo-terminals against the simulator, in real time: each family once,
// the simulator keeping what it received, and the faults that only a real line shows.
#include <thread>

#include "PtyFixture.h"

namespace zefra::test {
namespace {

TEST_F(PtyDownloadTest, TessinTakesLoaderAndFirmwareByteForByte) {
  StartModems("tessin");
  SetUpHost(kFamilyTessin);
  const std::string loader = sim::MakeSRecordImage(600, 16, 2, "\r\n", "loader");
  // The firmware ends its lines with "\r\r\n" and the loader with "\r\n", so the byte-for-byte
  // checks below show that the host sends each file's line endings unchanged.
  const std::string firmware = sim::MakeSRecordImage(12000, 32, 3, "\r\r\n");
  dir.Write("ld.s37", loader);
  // The name is relative: the file sits in the scratch folder, which SetUpHost gives the host as
  // its settings directory.
  h->doc.m_strLoadModuleFile = "ld.s37";
  SetImage(firmware);
  EXPECT_EQ(protocols->RunLoaderDownload(), 0);
  // StartModems tells every simulated modem to store the loader it receives in got-loader.s37, and
  // each modem's firmware in Got(n).
  EXPECT_EQ(ReadAll(dir.path() + "/got-loader.s37"), loader);
  EXPECT_EQ(ReadAll(Got(1)), firmware);
  // The simulator counts the lines it could not accept, so "0" means every record arrived whole.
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
  // Each part is followed by a Block marker that carries that part's size, in the order program,
  // settings, loader, firmware.
  std::string file = program + Block("ZEFRA_EXE_END_OF_FILE", program.size()) +
                     settings + Block("ZEFRA_ZSP_END_OF_FILE", settings.size()) +
                     loader + Block("ZEFRA_MODULE_END_OF_FILE", loader.size()) +
                     firmware + Block("ZEFRA_FIRMWARE_END_OF_FILE", firmware.size());
  h->app.m_bUpgradeExe = 1;
  h->app.m_strProgramFile = dir.Write("upgrade", file);
  // These four sizes are what the host has to locate the loader and the firmware inside the
  // package.
  h->doc.m_nExeSize = program.size();
  h->doc.m_nSettingsSize = settings.size();
  h->doc.m_nLoadModuleSize = loader.size();
  h->doc.m_nFirmwareSize = firmware.size();
  // Neither named file exists, so a success here proves that both images came out of the upgrade
  // executable.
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
  // The default rate index 13 opens the line at 115,200 bps, where this modem refuses to flash, so
  // the download only succeeds once the host has fallen back to 19,200 bps.
  StartModems("veloma", 1, {{"flash-rate", "19200"}});
  SetUpHost(kFamilyVeloma);
  const std::string image = sim::MakeSRecordImage(500, 32, 7);
  SetImage(image);
  EXPECT_EQ(protocols->RunSingleModemDownload(), 0);
  EXPECT_EQ(ReadAll(Got(1)), image);
  EXPECT_EQ(sim.Modem(0).LastHostRate(), 19200u);  // the line really changed its rate
  EXPECT_EQ(sim.Modem(0).Commands().back(), "at!flash");
  // The fallback leaves the link marked as slow.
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
  // Each block report is sent in two pieces 5 ms apart, so the host has to join them across reads.
  StartModems("pramond", 1, {{"split-reports", "1"}, {"split-ms", "5"}, {"block-lines", "40"}});
  SetUpHost(kFamilyPramond);
  // 152 lines at 40 per block make three full blocks of 40 and a fourth block of 32, hence four
  // erase reports.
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
  // Every block is reported once, in order, even though each report arrived split over two reads.
  EXPECT_EQ(blocks, (std::vector<std::string>{
                        "Erasing block number 1", "Block number 1 erased successfully",
                        "Erasing block number 2", "Block number 2 erased successfully",
                        "Erasing block number 3", "Block number 3 erased successfully",
                        "Erasing block number 4", "Block number 4 erased successfully"}));
  EXPECT_EQ(h->ui.logLines.back(), "Modem firmware successfully booted");
}

TEST_F(PtyDownloadTest, RackProgramsEveryModem) {
  // The three simulated modems stand on COM1 to COM3 and store their images in Got(1) to Got(3).
  StartModems("calvent", 3);
  SetUpHost(kFamilyCalvent, 3);
  const std::string image = sim::MakeSRecordImage(1500, 32, 10);
  SetImage(image);
  EXPECT_EQ(protocols->RunRackDownload(), 0);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadAll(Got(n)), image) << n;
  EXPECT_EQ(h->ui.logLines.back(), "All Calvent rack modems successfully programmed");
}

TEST_F(PtyDownloadTest, RackPortThatHangsUpDropsOutAndIsReported) {
  // The per-modem key 2 is the second modem, COM2; sim.Modem takes a zero-based index, so the same
  // modem is Modem(1) below.
  StartModems("calvent", 3, {}, {{2, {{"hangup-at-line", "10"}}}});
  SetUpHost(kFamilyCalvent, 3);
  const std::string image = sim::MakeSRecordImage(1500, 32, 11);
  SetImage(image);
  // One failed port makes the whole run return 1, while the other ports are still programmed
  // fully.
  EXPECT_EQ(protocols->RunRackDownload(), 1);
  EXPECT_EQ(ReadAll(Got(1)), image);
  EXPECT_EQ(ReadAll(Got(3)), image);
  EXPECT_TRUE(sim.Modem(1).HungUp());
  // The run ends with one result line per port in port order, followed by the summary line.
  std::vector<std::string> report(h->ui.logLines.end() - 4, h->ui.logLines.end());
  EXPECT_EQ(report, (std::vector<std::string>{"Korvo Calvent on COM1 upgrade successful",
                                              "Korvo Calvent on COM2 upgrade unsuccessful",
                                              "Korvo Calvent on COM3 upgrade successful",
                                              "Some Calvent rack modems failed firmware upgrade!"}));
  EXPECT_TRUE(h->ui.boxes.empty());  // no failure box: the port report says it
}

}  // namespace
}  // namespace zefra::test
