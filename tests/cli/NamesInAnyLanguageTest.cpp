// Folder and file names in any language, for every command that takes or makes one: names are
// UTF-8 here, and the settings store image names as their single-byte text.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Processes.h"
#include "SRecord.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/WindowProgramStandIn.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

// é, € and a CJK letter in folder names.
const char* const kFolders[] = {"d\xC3\xA9", "\xE2\x82\xAC 5", "\xE5\x9B\xBA\xE4\xBB\xB6"};
// "firmwäre é €.s37", and as the settings store it (Windows-1252).
const std::string kImageName = "firmw\xC3\xA4re \xC3\xA9 \xE2\x82\xAC.s37";
const std::string kStoredImageName = "firmw\xE4re \xE9 \x80.s37";

struct NullInput {
  int fd = ::open("/dev/null", O_RDONLY);
  ~NullInput() { ::close(fd); }
};

class NamesInAnyLanguage : public ::testing::Test {
 protected:
  PackageWorkspace ws;
  NullInput noTerminal;
  const std::string image = sim::MakeSRecordImage(600, 32, 41);

  RunResult Cli(std::vector<std::string> args, const std::string& cwd) {
    args.insert(args.begin(), kCli);
    return RunProgram(args, {}, noTerminal.fd, ws.Path(cwd));
  }

  // A Veloma settings file in the folder naming the image beside it, set as a person would.
  void MakeProject(const std::string& folder) {
    ws.Write(folder + "/" + kImageName, image);
    ASSERT_EQ(Cli({"new", "u.zsp", "--family", "veloma"}, folder).exitCode, 0);
    const RunResult r = Cli({"set", "u.zsp", "m_strFirmwareFile=" + kImageName,
                             "m_strBrandName=K\xC3\xB8rvo \xE2\x82\xAC", "m_strAtCommand1=ati3",
                             "m_strResponse1=Veloma", "m_nBaudRateIndex=13", "m_nParityIndex=4"},
                            folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
};

TEST_F(NamesInAnyLanguage, SetStoresSingleByteTextAndRefusesWhatItLacks) {
  for (const char* folder : kFolders) {
    MakeProject(folder);
    const std::string settings = PackageWorkspace::Read(ws.Path(std::string(folder) + "/u.zsp"));
    EXPECT_NE(settings.find(std::string(1, char(kStoredImageName.size())) + kStoredImageName),
              std::string::npos)
        << folder << ": the name is stored as single-byte text";
    EXPECT_NE(settings.find("K\xF8rvo \x80"), std::string::npos) << "the euro sign is 0x80";

    // A CJK letter has no byte there: the field keeps its value, and the person is told why.
    RunResult r = Cli({"set", "u.zsp", "m_strFirmwareFile=\xE5\x9B\xBA\xE4\xBB\xB6.s37"}, folder);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("a settings file holds Windows-1252 text, which has no \xE5\x9B\xBA; "
                         "give the file a name without it"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(PackageWorkspace::Read(ws.Path(std::string(folder) + "/u.zsp")), settings);

    r = Cli({"inspect", "--json", "u.zsp"}, folder);
    EXPECT_NE(r.out.find("\"m_strFirmwareFile\":\"" + kImageName + "\""), std::string::npos)
        << r.out;
  }
}

TEST_F(NamesInAnyLanguage, CheckBuildAndExtractTakeAndMakeSuchNames) {
  for (const char* folder : kFolders) {
    MakeProject(folder);
    const std::string here = ws.Path(folder);

    RunResult r = Cli({"check", kImageName}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind(kImageName + ": OK\n", 0), 0u) << r.out;

    r = Cli({"build", "u.zsp", "--program", WindowProgramStandIn()}, folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The path as it is, not its bytes read as Latin-1 once more.
    EXPECT_EQ(r.out, here + "/u.exe\n");
    EXPECT_EQ(r.err, "Build Executable: Create executable file " + here + "/u.exe\n");

    ws.Write(std::string(folder) + "/out \xE5\x9B\xBA/keep", "");
    r = Cli({"extract", "../u.exe"}, std::string(folder) + "/out \xE5\x9B\xBA");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(PackageWorkspace::Read(here + "/out \xE5\x9B\xBA/" + kImageName), image)
        << "the stored name, written as the system's name";
  }
}

TEST_F(NamesInAnyLanguage, UpgradeOpensTheImageByItsStoredName) {
  for (const char* folder : kFolders) {
    MakeProject(folder);
    const std::string got = ws.Path(std::string(folder) + "/got.s37");
    Child sim({kSim, "--family", "veloma", "--ident", "ati3=Veloma 2.10", "--set",
               "image=" + got, "--set", "program-ms=100"});
    const std::string device = sim.ReadLine();
    const RunResult r = Cli({"upgrade", "u.zsp", "--port", device, "--yes"}, folder);
    EXPECT_EQ(r.exitCode, 0) << folder << "\n" << r.out << r.err;
    EXPECT_EQ(PackageWorkspace::Read(got), image) << folder;
  }
}

}  // namespace
}  // namespace zefra::test
