// zefra-cli upgrade of a simulated modem of every family, from a settings file and from an
// upgrade executable built by hand: the modem must receive the image byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>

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

  // Starts the modems; returns their device paths.
  std::vector<std::string> StartModems() {
    const Family& f = GetParam();
    sim_ = std::make_unique<Child>(std::vector<std::string>{
        kSim, "-n", std::to_string(f.modems), "--family", f.name, "--ident",
        std::string("ati3=") + f.product + " 2.10", "--set", "image=" + dir.File("got{n}.s37"),
        "--set", "loader-image=" + dir.File("got-loader.s37"), "--set", "program-ms=100"});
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

INSTANTIATE_TEST_SUITE_P(Calvent, OneRackModem,
                         ::testing::Values(Family{"calvent", 2, "Calvent", 2}));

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
