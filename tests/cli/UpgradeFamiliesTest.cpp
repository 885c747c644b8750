// zefra-cli upgrade of a simulated modem of every family, from a settings file and from an
// upgrade executable built by hand: the modem must receive the image byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Processes.h"
#include "SRecord.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

struct Family {
  const char* name;  // the simulator's
  int code;
  const char* product;
  int modems;        // a rack is several
};

struct NullInput {
  int fd = ::open("/dev/null", O_RDONLY);
  ~NullInput() { ::close(fd); }
};

class UpgradeFamilies : public ::testing::TestWithParam<Family> {
 protected:
  // The settings of the family: identification by "ati3", images beside the file.
  ZspValues Settings() const {
    const Family& f = GetParam();
    ZspValues v;
    v.number = {{"m_nModemFamily", f.code},
                {"m_nBaudRateIndex", 13},
                {"m_nParityIndex", 4},
                {"m_bUpgradeAllRackModems", 1}};
    v.text = {{"m_strBrandName", "Korvo"},
              {"m_strProductName", f.product},
              {"m_strSupportPhone", "800-555-0142"},
              {"m_strAtCommand1", "ati3"},
              {"m_strResponse1", f.product},
              {"m_strFirmwareFile", "fw.s37"},
              {"m_strLoadModuleFile", f.code == 0 ? "ld.s37" : "NOFILEHERE"},
              {"m_strUserAtCommand", ""}};
    return v;
  }

  // Starts the modems (faults: further options of the simulator); returns their device paths.
  std::vector<std::string> StartModems(const std::vector<std::string>& faults = {}) {
    const Family& f = GetParam();
    std::vector<std::string> argv = {
        kSim, "-n", std::to_string(f.modems), "--family", f.name, "--ident",
        std::string("ati3=") + f.product + " 2.10", "--set", "image=" + dir.File("got{n}.s37"),
        "--set", "loader-image=" + dir.File("got-loader.s37"), "--set", "program-ms=100"};
    argv.insert(argv.end(), faults.begin(), faults.end());
    sim_ = std::make_unique<Child>(argv);
    std::vector<std::string> devices;
    for (int i = 0; i < f.modems; ++i) devices.push_back(sim_->ReadLine());
    EXPECT_EQ(sim_->ReadLine().rfind("ZEFRA_PORTS=", 0), 0u);
    return devices;
  }

  RunResult Upgrade(const std::string& file, const std::vector<std::string>& devices) {
    std::vector<std::string> argv = {kCli, "upgrade", file, "--yes"};
    for (const auto& d : devices) {
      argv.push_back("--port");
      argv.push_back(d);
    }
    return RunProgram(argv, {}, noTerminal.fd);
  }

  void ExpectReceived(const std::string& loader, const std::string& firmware) {
    for (int n = 1; n <= GetParam().modems; ++n) {
      EXPECT_EQ(TempDir::Read(dir.File("got" + std::to_string(n) + ".s37")), firmware) << n;
    }
    if (GetParam().code == 0) {
      EXPECT_EQ(TempDir::Read(dir.File("got-loader.s37")), loader);
    }
  }

  TempDir dir;
  NullInput noTerminal;
  std::unique_ptr<Child> sim_;
  const std::string loader = sim::MakeSRecordImage(300, 16, 4, "\r\n", "loader");
  const std::string firmware = sim::MakeSRecordImage(3000, 32, 5);
};

TEST_P(UpgradeFamilies, FromASettingsFile) {
  const std::vector<std::string> devices = StartModems();
  dir.Write("fw.s37", firmware);
  dir.Write("ld.s37", loader);
  const std::string settings = dir.Write("modem.zsp", ZspBytes(7, Settings()));
  RunResult r = Upgrade(settings, devices);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Zefra: Firmware upgrade successful"), std::string::npos) << r.err;
  ExpectReceived(loader, firmware);
  // The choice went into the settings file, as the program's save writes it (all rack
  // modems are no single choice).
  if (GetParam().code != 2) {
    EXPECT_NE(TempDir::Read(settings).find("Korvo " + std::string(GetParam().product) + " on COM"),
              std::string::npos);
  }
}

TEST_P(UpgradeFamilies, FromAnUpgradeExecutable) {
  const std::vector<std::string> devices = StartModems();
  PackagePieces p;
  p.settings = ZspBytes(7, Settings());
  p.withModule = GetParam().code == 0;
  p.module = loader;
  p.firmware = firmware;
  const std::string upgrade = dir.Write("modem-upgrade", PackageBytes(p));
  const std::string before = TempDir::Read(upgrade);
  RunResult r = Upgrade(upgrade, devices);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  ExpectReceived(loader, firmware);
  EXPECT_EQ(TempDir::Read(upgrade), before);  // an upgrade executable is never written
}

// A Calvent rack told to upgrade one modem: the one on the first port given, as a Veloma.
struct OneRackModem : UpgradeFamilies {};

TEST_P(OneRackModem, IsTheOneOnTheFirstPortGiven) {
  const std::vector<std::string> devices = StartModems();
  dir.Write("fw.s37", firmware);
  const std::string settings = dir.Write("rack.zsp", ZspBytes(7, Settings()));
  RunResult r = RunProgram({kCli, "upgrade", settings, "--yes", "--single-rack", "--port",
                            devices[1], "--port", devices[0]},
                           {}, noTerminal.fd);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Zefra: Firmware upgrade successful\n"
                       "Please reset rack by turning power OFF and back ON!"),
            std::string::npos)
      << r.err;
  // The question is shown and answered by --single-rack.
  EXPECT_NE(r.err.find("Zefra: Upgrade all Calvent rack modems?\n"), std::string::npos);
  EXPECT_EQ(TempDir::Read(dir.File("got2.s37")), firmware);
  EXPECT_EQ(TempDir::Read(dir.File("got1.s37")), "");  // the other modem was left alone
  EXPECT_NE(r.out.find("Resetting Korvo Calvent on COM"), std::string::npos) << r.out;
}

// Every rack modem upgraded on the ports the person named.
struct NamedRackPorts : UpgradeFamilies {
  RunResult UpgradeAll(const std::vector<std::string>& ports) {
    dir.Write("fw.s37", firmware);
    const std::string settings = dir.Write("rack.zsp", ZspBytes(7, Settings()));
    std::vector<std::string> argv = {kCli, "upgrade", settings, "--yes", "--all-rack"};
    for (const auto& p : ports) argv.insert(argv.end(), {"--port", p});
    return RunProgram(argv, {}, noTerminal.fd);
  }
};

TEST_P(NamedRackPorts, APortNamedTwiceIsOneModemUpgradedOnce) {
  const std::vector<std::string> devices = StartModems();
  RunResult r = UpgradeAll({devices[0], devices[0], devices[1]});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("upgrade unsuccessful"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("All Calvent rack modems successfully programmed"), std::string::npos);
  ExpectReceived(loader, firmware);
}

TEST_P(NamedRackPorts, ANamedPortWithoutARackModemIsToldAndFailsTheRun) {
  // The second modem identifies itself too late, or not at all.
  for (const std::vector<std::string>& fault : {std::vector<std::string>{"--slow-ident", "3000"},
                                                std::vector<std::string>{"--silent"}}) {
    std::vector<std::string> faults = {"--for", "2"};
    faults.insert(faults.end(), fault.begin(), fault.end());
    for (const char* got : {"got1.s37", "got2.s37"}) std::remove(dir.File(got).c_str());
    const std::vector<std::string> devices = StartModems(faults);
    RunResult r = UpgradeAll(devices);
    EXPECT_EQ(r.exitCode, 1) << fault[0] << r.out << r.err;
    const size_t told = r.out.find(": no Calvent rack modem answered; it is left out\n");
    ASSERT_NE(told, std::string::npos) << fault[0] << r.out;
    const size_t lineStart = r.out.rfind('\n', told) + 1;  // npos + 1: the first line
    const std::string port = r.out.substr(lineStart, told - lineStart);
    EXPECT_NE(r.out.find(port + " upgrade unsuccessful\n"), std::string::npos) << fault[0] << r.out;
    EXPECT_NE(r.out.find("Some Calvent rack modems failed firmware upgrade!"), std::string::npos)
        << fault[0] << r.out;
    EXPECT_EQ(r.out.find("All Calvent rack modems successfully programmed"), std::string::npos);
    // The last line names the port and why.
    EXPECT_NE(r.err.find("zefra-cli: the upgrade failed on " + port + " (" + devices[1] +
                         "): no Calvent rack modem answered there\n"),
              std::string::npos)
        << fault[0] << r.err;
    EXPECT_EQ(TempDir::Read(dir.File("got1.s37")), firmware) << fault[0];
    EXPECT_EQ(TempDir::Read(dir.File("got2.s37")), "") << fault[0];
  }
}

// A failed rack run ends with a line that names every port that failed and why.
struct FailedRackPorts : NamedRackPorts {};

TEST_P(FailedRackPorts, AreEachNamedWithWhyInTheLastLine) {
  // The second modem answers "ERROR" where it should report erasing, then "Complete"; the
  // third hangs up in the middle of the image.
  const std::vector<std::string> devices =
      StartModems({"--for", "2", "--set", "error-at=erasing", "--for", "3", "--set",
                   "hangup-at-line=20"});
  RunResult r = UpgradeAll(devices);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Some Calvent rack modems failed firmware upgrade!"), std::string::npos)
      << r.out;
  const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
  EXPECT_EQ(last.rfind("zefra-cli: the upgrade failed on COM", 0), 0u) << r.err;
  EXPECT_NE(last.find("(" + devices[1] + ") after the last line of fw.s37, waiting for "
                      "\"Erasing\" or \"Complete\": the modem answered \"ERROR\""),
            std::string::npos)
      << last;
  EXPECT_NE(last.find("; on COM"), std::string::npos) << last;
  // The line the loss was met at: the write after the hang-up, or one soon after it.
  const size_t lost = last.find("(" + devices[2] + ") at line ");
  ASSERT_NE(lost, std::string::npos) << last;
  EXPECT_LT(last.find(" of fw.s37: the port went away (the modem hung up or was unplugged)", lost),
            last.find(';', lost))
      << last;
}

// A modem named by the first port given, whose modem does not answer.
struct FirstPortSilent : UpgradeFamilies {};

TEST_P(FirstPortSilent, RefusesRatherThanUpgradeTheModemOnAnotherPort) {
  const std::vector<std::string> devices = StartModems({"--for", "1", "--silent"});
  dir.Write("fw.s37", firmware);
  const std::string settings = dir.Write("modem.zsp", ZspBytes(7, Settings()));
  RunResult r = Upgrade(settings, devices);
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find(", the first --port: no modem to upgrade answered there"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(TempDir::Read(dir.File("got2.s37")), "");
  EXPECT_EQ(r.out.find("Sending new firmware"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Calvent, OneRackModem,
                         ::testing::Values(Family{"calvent", 2, "Calvent", 2}));
INSTANTIATE_TEST_SUITE_P(Calvent, NamedRackPorts,
                         ::testing::Values(Family{"calvent", 2, "Calvent", 2}));
INSTANTIATE_TEST_SUITE_P(Calvent, FailedRackPorts,
                         ::testing::Values(Family{"calvent", 2, "Calvent", 3}));
INSTANTIATE_TEST_SUITE_P(Veloma, FirstPortSilent,
                         ::testing::Values(Family{"veloma", 1, "Veloma", 2}));

INSTANTIATE_TEST_SUITE_P(EveryFamily, UpgradeFamilies,
                         ::testing::Values(Family{"tessin", 0, "Tessin", 1},
                                           Family{"veloma", 1, "Veloma", 1},
                                           Family{"pccard", 3, "PC Card", 1},
                                           Family{"pramond", 4, "X2 56K", 1},
                                           Family{"calvent", 2, "Calvent", 2}),
                         [](const ::testing::TestParamInfo<Family>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zefra::test
