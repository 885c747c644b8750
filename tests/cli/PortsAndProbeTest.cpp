// zefra-cli ports and probe, end to end: the programs as built, modems from zefra-modem-sim.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "Processes.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

// A pseudo-terminal whose device another program holds open, as a terminal program holds a
// port; the test keeps the other end (the master), as the modem simulator does.
struct HeldPty {
  int master = -1;
  std::string device;
  std::unique_ptr<Child> holder;
  HeldPty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    device = ptsname(master);
    const int slave = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    holder = std::make_unique<Child>(std::vector<std::string>{"/bin/sleep", "60"},
                                     std::map<std::string, std::string>{}, slave);
    ::close(slave);
  }
  ~HeldPty() {
    holder.reset();
    ::close(master);
  }
};

TEST(PortsCommand, ShowsEachPortsDeviceAccessAndHolderAsTableAndJson) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Korvo"));
  dir.Write("Korvo/zefra-ports", "COM3 /dev/zefra-no-such-port\nCOM2 /dev/ignored\n");
  HeldPty held;
  const std::string plain = dir.Write("plain-file", "");  // present, held by nobody
  const std::map<std::string, std::string> env{
      {"ZEFRA_PORTS", "COM7=" + held.device + ",COM2=" + plain + ",COMX=/dev/x"},
      {"XDG_CONFIG_HOME", dir.path()}};
  RunResult r = RunProgram({kCli, "ports"}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 4u) << r.out;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("PORT +DEVICE +ACCESS +HOLDER +USB")))
      << lines[0];
  std::map<std::string, std::string> byPort;
  for (size_t i = 1; i < lines.size(); ++i) byPort[lines[i].substr(0, lines[i].find(' '))] = lines[i];
  const std::string holder = "sleep \\(pid " + std::to_string(held.holder->Pid()) + "\\)";
  EXPECT_TRUE(std::regex_match(byPort["COM2"], std::regex("COM2 +" + plain + " +yes +- +-")))
      << byPort["COM2"];
  EXPECT_TRUE(std::regex_match(byPort["COM3"],
                               std::regex("COM3 +/dev/zefra-no-such-port +missing +- +-")))
      << byPort["COM3"];
  EXPECT_TRUE(std::regex_match(byPort["COM7"], std::regex("COM7 +" + held.device + " +yes +" +
                                                          holder + " +-")))
      << byPort["COM7"];
  EXPECT_EQ(r.err, "zefra-cli: ZEFRA_PORTS: \"COMX=/dev/x\" left out: COMX: not a port name "
                   "(COM1 to COM65)\n");

  r = RunProgram({kCli, "ports", "--json"}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json all = nlohmann::json::parse(r.out);
  ASSERT_TRUE(all.is_array());
  std::map<std::string, nlohmann::json> json;
  for (const auto& p : all) json[p["port"]] = p;
  EXPECT_EQ(json["COM3"],
            nlohmann::json::parse(R"({"port":"COM3","device":"/dev/zefra-no-such-port",
                "present":false,"access":false,"reason":"No such file or directory",
                "holder":null,"usb":null})"));
  EXPECT_EQ(json["COM7"]["access"], true);
  EXPECT_EQ(json["COM7"]["reason"], nullptr);
  EXPECT_EQ(json["COM7"]["holder"]["name"], "sleep");
  EXPECT_EQ(json["COM7"]["holder"]["pid"], held.holder->Pid());
}

// The simulator keeps both ends of its modems' pseudo-terminals: that is the modem, not a
// program using the port, and the port reads as free.
TEST(PortsCommand, TheSimulatorIsNoHolderOfItsOwnModemsDevice) {
  Child sim({kSim});
  const std::string device = sim.ReadLine();
  ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
  RunResult r = RunProgram({kCli, "ports"}, {{"ZEFRA_PORTS", "COM9=" + device}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string row;
  for (const std::string& line : Lines(r.out))
    if (line.rfind("COM9 ", 0) == 0) row = line;
  EXPECT_TRUE(std::regex_match(row, std::regex("COM9 +" + device + " +yes +- +-"))) << r.out;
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
  const std::string dev1 = sim.ReadLine(), dev2 = sim.ReadLine(), portsLine = sim.ReadLine();
  ASSERT_EQ(dev1.rfind("/dev/pts/", 0), 0u) << dev1;
  ASSERT_EQ(dev2.rfind("/dev/pts/", 0), 0u) << dev2;
  ASSERT_EQ(portsLine, "ZEFRA_PORTS=COM1=" + dev1 + ",COM2=" + dev2);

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

// A port that cannot be used is named once with its reason.
TEST_F(ProbeCommand, APortThatCannotBeUsedIsNamedWithItsReason) {
  const std::string none = "Zefra: No modems found on system, Check power and cables\n";
  struct Case {
    std::string port;
    int exitCode;
    std::string err;
  } cases[] = {
      {"/dev/ttyNOPE", 1, "zefra-cli: /dev/ttyNOPE: No such file or directory\n" + none},
      {"COM99", 2, "zefra-cli: COM99: out of range (COM1 to COM65)\n"},
      {"/etc/passwd", 1, "zefra-cli: /etc/passwd: not a serial device\n" + none},
      {"COM9", 1, "zefra-cli: COM9: no device is known for it\n" + none},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram({kCli, "probe", "--port", c.port},
                             {{"ZEFRA_PORTS", ""}, {"XDG_CONFIG_HOME", dir.path()}});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.port;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err) << c.port;
  }
}

// One device under two names (a link to it) is one port: probed once, under its first name,
// and the second name is said to be the same device, not "in use" by this very probe.
TEST_F(ProbeCommand, ADeviceUnderTwoNamesIsCountedOnce) {
  Child sim({kSim});
  const std::string dev = sim.ReadLine();
  ASSERT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;
  const std::string link = dir.File("modem");
  ASSERT_EQ(::symlink(dev.c_str(), link.c_str()), 0);
  RunResult r = RunProgram({kCli, "probe", "--port", "COM1", "--port", "COM2"},
                           {{"ZEFRA_PORTS", "COM1=" + dev + ",COM2=" + link}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Unknown Modem on COM1\n");
  EXPECT_EQ(r.err, "zefra-cli: COM2 (" + link + ") is the same device as COM1 (" + dev +
                       "); it is counted once\n");
}

// More ports than the process may hold open: the ports past the limit are probed once the
// first ones have closed, and the modem on the last one is found.
TEST_F(ProbeCommand, MorePortsThanOpenFilesAreProbedInTurn) {
  constexpr int kModems = 20;
  std::vector<std::string> simArgs = {kSim, "-n", std::to_string(kModems)};
  for (int i = 1; i < kModems; ++i)
    simArgs.insert(simArgs.end(), {"--for", std::to_string(i), "--silent"});
  Child sim(simArgs);
  for (int i = 0; i < kModems; ++i) ASSERT_EQ(sim.ReadLine().rfind("/dev/pts/", 0), 0u);
  const std::string ports = sim.ReadLine();
  ASSERT_EQ(ports.rfind("ZEFRA_PORTS=", 0), 0u) << ports;
  // Soft and hard limit alike: raising the soft one gains nothing.
  std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -n 16 && exec \"$0\" \"$@\"",
                                   kCli, "probe"};
  for (int n = 1; n <= kModems; ++n) argv.insert(argv.end(), {"--port", "COM" + std::to_string(n)});
  const RunResult r = RunProgram(argv, {{"ZEFRA_PORTS", ports.substr(12)}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Unknown Modem on COM20\n");
  EXPECT_EQ(r.err, "");
}

// Malformed ZEFRA_PORTS entries are refused by name; the good ones still work.
TEST_F(ProbeCommand, MalformedPortEntriesAreNamedAndTheGoodOnesUsed) {
  Child sim({kSim, "--echo"});
  const std::string dev = sim.ReadLine();
  ASSERT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;
  RunResult r = RunProgram({kCli, "probe", "--port", "COM4"},
                           {{"ZEFRA_PORTS", "COM1=/dev/pts/9;COM2=/dev/pts/8,COM99=,COM4=" + dev},
                            {"XDG_CONFIG_HOME", dir.path()}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Unknown Modem on COM4\n");
  EXPECT_EQ(r.err,
            "zefra-cli: ZEFRA_PORTS: \"COM1=/dev/pts/9;COM2=/dev/pts/8\" left out: more than one "
            "entry; separate them with commas\n"
            "zefra-cli: ZEFRA_PORTS: \"COM99=\" left out: COM99: out of range (COM1 to COM65)\n");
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
