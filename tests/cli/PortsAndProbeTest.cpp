// zefra-cli ports and probe, end to end: the programs as built, modems from zefra-modem-sim.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Processes.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, nl;
  while ((nl = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

TEST(PortsCommand, ListsTheMapOneEntryALineInNumberOrder) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Korvo"));
  dir.Write("Korvo/zefra-ports", "COM3 /dev/ttyACM5\nCOM2 /dev/ignored\n");
  RunResult r = RunProgram({kCli, "ports"}, {{"ZEFRA_PORTS", "COM7=/dev/pts/9,COM2=/dev/ttyUSB0,COMX=/dev/x"},
                                             {"XDG_CONFIG_HOME", dir.path()}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(r.out);
  std::vector<int> numbers;
  for (const auto& l : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, std::regex("COM([0-9]+) (/.+)"))) << l;
    numbers.push_back(std::stoi(m[1]));
  }
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  for (const char* expected : {"COM2 /dev/ttyUSB0", "COM3 /dev/ttyACM5", "COM7 /dev/pts/9"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "COM2 /dev/ignored"), lines.end());
  EXPECT_EQ(r.err, "zefra-cli: ZEFRA_PORTS: cannot read \"COMX=/dev/x\"\n");
}

struct ProbeCommand : ::testing::Test {
  TempDir dir;
  std::string settingsFile, upgradeFile;

  ProbeCommand() {
    ZspValues v;
    v.text = {{"m_strBrandName", "Korvo"},
              {"m_strProductName", "Tessin 336"},
              {"m_strAtCommand1", "ATI3"},
              {"m_strResponse1", "Tessin 336"}};
    v.number = {{"m_nModemFamily", 0}};
    settingsFile = dir.Write("tessin.zsp", ZspBytes(7, v));
    PackagePieces p;
    p.settings = ZspBytes(7, v);
    upgradeFile = dir.Write("tessin-upgrade", PackageBytes(p));
  }
};

TEST_F(ProbeCommand, FindsTheSimulatedModemsGivenByDevicePathOrComName) {
  Child sim({kSim, "-n", "2", "--echo", "--for", "1", "--ident", "ati3=Tessin 336 V2.10",
             "--for", "2", "--second-probe-only"});
  ASSERT_TRUE(sim.Started());
  const std::string dev1 = sim.ReadLine(), dev2 = sim.ReadLine(), spec = sim.ReadLine();
  ASSERT_EQ(dev1.rfind("/dev/pts/", 0), 0u) << dev1;
  ASSERT_EQ(dev2.rfind("/dev/pts/", 0), 0u) << dev2;
  ASSERT_EQ(spec, "ZEFRA_PORTS=COM1=" + dev1 + ",COM2=" + dev2);

  for (const std::string& settings : {settingsFile, upgradeFile}) {
    // The first modem by its device path (a number of its own for this run), the second by
    // the COM name the map gives it.
    RunResult r = RunProgram({kCli, "probe", "--settings", settings, "--port", dev1, "--port",
                              "COM5"},
                             {{"ZEFRA_PORTS", "COM5=" + dev2}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Korvo Tessin 336 on COM[0-9]+")))
        << lines[0];
    EXPECT_NE(lines[0], "Korvo Tessin 336 on COM5");
    EXPECT_EQ(lines[1], "Unknown Modem on COM5");  // answers ats0=0 only, no identification
  }

  // Without settings every modem is unknown.
  RunResult r = RunProgram({kCli, "probe", "--port", "COM1"}, {{"ZEFRA_PORTS", "COM1=" + dev1}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Unknown Modem on COM1\n");
}

TEST_F(ProbeCommand, NoAnswerExitsOneAndBadInputIsRefused) {
  Child sim({kSim, "--silent"});
  const std::string dev = sim.ReadLine();
  RunResult r = RunProgram({kCli, "probe", "--port", dev, "--port", "COM9"},
                           {{"ZEFRA_PORTS", "COM9=/dev/zefra-no-such-port"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");

  r = RunProgram({kCli, "probe", "--port", "ttyUSB0"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--port wants COMn or a device path"), std::string::npos);

  const std::string bogus = dir.Write("bogus.zsp", "not a settings file at all");
  r = RunProgram({kCli, "probe", "--settings", bogus, "--port", dev});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Zefra: "), std::string::npos) << r.err;
}

TEST(ModemSimProgram, PrintsItsPortsAndEndsWhenEveryModemHungUp) {
  Child sim({kSim, "--ports", "4", "--hangup", "300"});
  EXPECT_EQ(sim.ReadLine().rfind("/dev/pts/", 0), 0u);
  EXPECT_EQ(sim.ReadLine().rfind("ZEFRA_PORTS=COM4=/dev/pts/", 0), 0u);
  std::string out, err;
  EXPECT_EQ(sim.Finish(out, err), 0);

  RunResult help = RunProgram({kSim, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: zefra-modem-sim"), std::string::npos);
  RunResult bad = RunProgram({kSim, "--family", "acme"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("unknown family acme"), std::string::npos);
}

}  // namespace
}  // namespace zefra::test
