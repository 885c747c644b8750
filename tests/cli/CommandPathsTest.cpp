// Every name a command is given means the file it names from where the command was typed,
// whatever directory reading a settings record moves to.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "fakes/PackageWorkspace.h"
#include "package/RecordDefaults.h"

namespace zefra::test {
namespace {

namespace fs = std::filesystem;

class CommandPaths : public ::testing::Test {
 protected:
  PackageWorkspace ws;
  std::string firmware = MakeSRecords(20, 7, "\r\n");
  // A file of the same name one folder further down: what a second resolution would hit.
  const std::string bystander = "not a settings file, and not to be touched";

  void SetUp() override {
    ws.Write("sub/fw.s37", firmware);
    ws.Write("sub/zefra", PackageWorkspace::Read("/bin/true"), 0755);
    ws.WriteSettings("sub/a.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37");
    ws.Write("sub/sub/a.zsp", bystander);
    ws.Write("sub/sub/out.exe", bystander);
    ws.Write("sub/sub/f.s37", bystander);
  }
};

TEST_F(CommandPaths, SetWritesTheFileItRead) {
  CliResult r = RunZefraCliProgram({"set", "sub/a.zsp", "m_strProductName=Moved"}, ws.Dir());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("sub/sub/a.zsp")), bystander);
  r = RunZefraCliProgram({"inspect", "--json", "sub/a.zsp"}, ws.Dir());
  EXPECT_NE(r.out.find("\"m_strProductName\":\"Moved\""), std::string::npos) << r.out;
}

TEST_F(CommandPaths, BuildAndExtractWriteWhereTheirNamesPoint) {
  CliResult r = RunZefraCliProgram({"build", "sub/a.zsp", "-o", "sub/out.exe"}, ws.Dir());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(PackageWorkspace::Exists(ws.Path("sub/out.exe")));
  r = RunZefraCliProgram({"extract", "sub/out.exe", "--firmware", "sub/f.s37"}, ws.Dir());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("sub/f.s37")), firmware);
  EXPECT_EQ(r.out, ws.Path("sub/f.s37") + "\n");
  for (const char* untouched : {"sub/sub/a.zsp", "sub/sub/out.exe", "sub/sub/f.s37"})
    EXPECT_EQ(PackageWorkspace::Read(ws.Path(untouched)), bystander) << untouched;
}

}  // namespace
}  // namespace zefra::test
