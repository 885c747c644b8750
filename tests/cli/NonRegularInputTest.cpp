// Inputs that are not regular files (a FIFO above all, which blocks whoever opens it) are
// refused by name at once, by every command that reads files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Processes.h"
#include "SRecord.h"
#include "fakes/WindowProgramStandIn.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");

// A FIFO nobody writes to: opening it for reading, or reading it, waits for ever. `timeout`
// ends a command that hangs on it (exit 124), so a hang fails the test instead of the run.
class SpecialFileInput : public ::testing::Test {
 protected:
  TempDir dir;
  std::string fifo = dir.File("fifo");

  void SetUp() override {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    dir.Write("fw.s37", sim::MakeSRecordImage(20 * 32, 32));
    dir.Write("zefra", TempDir::Read(WindowProgramStandIn()));
    std::filesystem::permissions(dir.File("zefra"), std::filesystem::perms(0755));
  }

  std::string Settings(const std::string& name, const std::string& firmware) {
    ZspValues v;
    v.number = {{"m_nModemFamily", 1}, {"m_nBaudRateIndex", 14}};
    v.text = {{"m_strFirmwareFile", firmware}, {"m_strLoadModuleFile", "NOFILEHERE"}};
    return dir.Write(name, ZspBytes(7, v));
  }

  RunResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/timeout", "20", kCli});
    return RunProgram(args, {{"ZEFRA_PORTS", "COM1=/dev/zefra-no-such-port"}});
  }
};

TEST_F(SpecialFileInput, EveryCommandRefusesAFifoByName) {
  const std::string settings = Settings("v.zsp", "fw.s37");
  const std::vector<std::vector<std::string>> commands = {
      {"inspect", fifo},
      {"set", fifo, "m_nBaudRateIndex=3"},
      {"extract", fifo},
      {"upgrade", fifo, "--yes", "--port", "COM1"},
      {"probe", "--settings", fifo, "--port", "COM1"},
      {"build", fifo},
      {"build", settings, "--program", fifo, "-o", dir.File("out.exe")},
  };
  for (const auto& args : commands) {
    const RunResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(" is not a regular file"), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("fifo"), std::string::npos) << args[0] << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.exe")));
}

TEST_F(SpecialFileInput, AnImageThatIsAFifoStopsTheBuild) {
  const std::string settings = Settings("v.zsp", "fifo");
  const RunResult r = Cli({"build", settings, "-o", dir.File("out.exe")});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Zefra: fifo is not a regular file"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.exe")));
}

}  // namespace
}  // namespace zefra::test
