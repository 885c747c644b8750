// Writing files where the file system has its corners: other writers, read-only files and
// folders, long names, the file-size limit and Ctrl-C. A write either happens whole or leaves
// every file as it was, with no temporary file behind.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "CliRunner.h"
#include "Processes.h"
#include "SRecord.h"
#include "fakes/WindowProgramStandIn.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

namespace fs = std::filesystem;

const std::string kCli = BuiltProgram("src/cli/zefra-cli");

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

nlohmann::json Fields(const std::string& path) {
  const CliResult r = RunZefraCli({"inspect", path, "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  return nlohmann::json::parse(r.out)["fields"];
}

class SettingsWrite : public ::testing::Test {
 protected:
  TempDir dir;
  std::string settings = dir.Write("v.zsp", ZspBytes(7));
  const std::string original = ZspBytes(7);
};

// Two programs changing one settings file at once: each change is kept.
TEST_F(SettingsWrite, ConcurrentChangesAreAllKept) {
  for (int round = 0; round < 10; ++round) {
    dir.Write("v.zsp", ZspBytes(7));
    Child a({kCli, "set", settings, "m_nBaudRateIndex=" + std::to_string(3 + round)});
    Child b({kCli, "set", settings, "m_strBrandName=Round " + std::to_string(round)});
    std::string out, err;
    EXPECT_EQ(a.Finish(out, err), 0) << err;
    EXPECT_EQ(b.Finish(out, err), 0) << err;
    const auto fields = Fields(settings);
    EXPECT_EQ(fields["m_nBaudRateIndex"], 3 + round) << "round " << round;
    EXPECT_EQ(fields["m_strBrandName"], "Round " + std::to_string(round)) << "round " << round;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"v.zsp"});
}

// Another program holding the file's lock longer than a writer waits: the writer gives up
// without touching the file.
TEST_F(SettingsWrite, AFileAnotherProgramIsChangingIsRefused) {
  const int held = ::open(settings.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const RunResult r = RunProgram({kCli, "set", settings, "m_nBaudRateIndex=3"});
  ::close(held);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Zefra: " + settings + " is being changed by another program\n");
  EXPECT_EQ(TempDir::Read(settings), original);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"v.zsp"});
}

TEST_F(SettingsWrite, AReadOnlyFileIsRefused) {
  fs::permissions(settings, fs::perms(0444));
  const CliResult r = RunZefraCli({"set", settings, "m_nBaudRateIndex=3"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Zefra: " + settings + " is read-only\n");
  EXPECT_EQ(TempDir::Read(settings), original);
  EXPECT_EQ(fs::status(settings).permissions(), fs::perms(0444));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"v.zsp"});
}

// A writable file in a folder that takes no new file: the message names the folder.
TEST_F(SettingsWrite, AFolderThatTakesNoNewFileIsNamed) {
  const std::string folder = dir.File("locked");
  fs::create_directory(folder);
  const std::string path = folder + "/v.zsp";
  dir.Write("locked/v.zsp", original);
  std::vector<std::string> args = {kCli, "set", path, "m_nBaudRateIndex=3"};
  if (::geteuid() == 0) {
    // Folder permissions do not hold for root: the command runs as nobody, who owns the file.
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root without setpriv";
    fs::permissions(dir.path(), fs::perms(0755));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups"});
  }
  fs::permissions(folder, fs::perms(0555));
  const RunResult r = RunProgram(args);
  fs::permissions(folder, fs::perms(0755));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Zefra: Could not save " + path + ": no new file can be made in the folder " +
                       folder + " (Permission denied).\n");
  EXPECT_EQ(TempDir::Read(path), original);
}

// A name near the system's limit leaves no room for ".NAME.XXXXXX"; the temporary name is
// shortened instead.
TEST_F(SettingsWrite, ANameAtTheSystemsLimitIsSaved) {
  const std::string name = std::string(246, 'n') + ".zsp";
  const std::string path = dir.Write(name, original);
  const CliResult r = RunZefraCli({"set", path, "m_nBaudRateIndex=3"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Fields(path)["m_nBaudRateIndex"], 3);
  EXPECT_EQ(dir.Entries().size(), 2u) << "only the two settings files";
}

class OutputWrite : public ::testing::Test {
 protected:
  TempDir dir;
  std::string before = "the executable that was there before\n";

  void SetUp() override {
    ZspValues v;
    v.number = {{"m_nModemFamily", 1}, {"m_nBaudRateIndex", 14}};
    v.text = {{"m_strFirmwareFile", "fw.s37"}, {"m_strLoadModuleFile", "NOFILEHERE"}};
    dir.Write("v.zsp", ZspBytes(7, v));
    dir.Write("fw.s37", sim::MakeSRecordImage(64 * 32, 32));
    dir.Write("out.exe", before);
  }
  void ProgramPart(size_t padding) {
    dir.Write("zefra", TempDir::Read(WindowProgramStandIn()) + std::string(padding, '\0'));
    fs::permissions(dir.File("zefra"), fs::perms(0755));
  }
  void ExpectUntouched() {
    EXPECT_EQ(TempDir::Read(dir.File("out.exe")), before);
    std::vector<std::string> names = dir.Entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fw.s37", "out.exe", "v.zsp", "zefra"}));
  }
};

// Past the file-size limit a write fails with EFBIG; the signal the system also sends must
// not end the program before it has cleaned up.
TEST_F(OutputWrite, TheFileSizeLimitIsAWriteError) {
  ProgramPart(0);
  const RunResult r = RunProgram(
      {"/bin/sh", "-c", "ulimit -f 20 && exec " + Quote(kCli) + " build v.zsp -o out.exe"}, {},
      -1, dir.path());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  ExpectUntouched();
}

// Ctrl-C in the middle of a build removes the half-written new file.
TEST_F(OutputWrite, CtrlCRemovesTheNewFile) {
  ProgramPart(size_t(96) << 20);
  Child build({kCli, "build", "v.zsp", "-o", "out.exe"}, {}, -1, dir.path());
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : dir.Entries()) seen = seen || name.rfind(".out.exe.", 0) == 0;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(seen) << "the build made no new file";
  build.Signal(SIGINT);
  std::string out, err;
  EXPECT_EQ(build.Finish(out, err), -1) << "ended by the signal; " << err;
  ExpectUntouched();
}

}  // namespace
}  // namespace zefra::test
