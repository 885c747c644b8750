// Every name a command is given means the file it names from where the command was typed,
// whatever directory reading a settings record moves to.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/WindowProgramStandIn.h"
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
    ws.Write("sub/zefra", PackageWorkspace::Read(WindowProgramStandIn()), 0755);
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

// "lnk/../a.zsp" with lnk a link to another folder means the a.zsp beside that folder's
// target, as the system resolves it; folding ".." by text would pick the a.zsp beside lnk.
TEST_F(CommandPaths, DotDotBehindALinkGoesWhereTheSystemSays) {
  ws.Write("other/fw.s37", firmware);
  ws.WriteSettings("other/a.zsp", kFamilyVeloma, "NOFILEHERE", "fw.s37");
  ws.Write("other/zefra", PackageWorkspace::Read(WindowProgramStandIn()), 0755);
  fs::create_directories(ws.Path("other/deep"));
  fs::create_symlink("../other/deep", ws.Path("sub/lnk"));
  const std::string besideLink = PackageWorkspace::Read(ws.Path("sub/a.zsp"));

  CliResult r = RunZefraCliProgram({"set", "lnk/../a.zsp", "m_strProductName=Linked"}, ws.Path("sub"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("sub/a.zsp")), besideLink);
  r = RunZefraCliProgram({"inspect", "--json", "other/a.zsp"}, ws.Dir());
  EXPECT_NE(r.out.find("\"m_strProductName\":\"Linked\""), std::string::npos) << r.out;

  r = RunZefraCliProgram({"build", "lnk/../a.zsp", "-o", "lnk/../out.exe"}, ws.Path("sub"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(PackageWorkspace::Exists(ws.Path("other/out.exe")));
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("sub/out.exe")));
  r = RunZefraCliProgram({"extract", "lnk/../out.exe", "--firmware", "lnk/../f.s37"}, ws.Path("sub"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("other/f.s37")), firmware);
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("sub/f.s37")));
  r = RunZefraCliProgram({"new", "lnk/../n.zsp", "--family", "veloma"}, ws.Path("sub"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(PackageWorkspace::Exists(ws.Path("other/n.zsp")));
  EXPECT_FALSE(PackageWorkspace::Exists(ws.Path("sub/n.zsp")));
}

}  // namespace
}  // namespace zefra::test
