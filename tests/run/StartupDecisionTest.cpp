#include <gtest/gtest.h>

#include "run/StartupDecision.h"

namespace zefra {
namespace {

struct Case {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  int upgradeExe, commandsEnabled, autoStart;  // m_bAutoExit always equals m_bAutoStart
  StartupDocAction action;
  std::string openPath;
};

const std::string kBuilder = "/opt/korvo/zefra";
const std::string kUpgrade = "/home/u/Downloads/Tessin-Upgrade";
const std::string kCwd = "/home/u/work";
constexpr auto kNew = StartupDocAction::NewUntitled;
constexpr auto kOpen = StartupDocAction::Open;

TEST(StartupDecision, TheModesOfTheStartTable) {
  const Case cases[] = {
      // The table of start-ups.
      {"builder, no arguments", kBuilder, {}, 0, 0, 0, kNew, ""},
      {"builder, new-document switch", kBuilder, {"-e"}, 0, 0, 0, kNew, ""},
      {"builder, manual switch only", kBuilder, {"/m"}, 0, 1, 0, kNew, ""},
      {"builder, file and manual switch", kBuilder, {"/home/u/a.zsp", "/m"}, 0, 1, 0, kOpen,
       "/home/u/a.zsp"},
      {"builder, file without switch", kBuilder, {"a.zsp"}, 0, 0, 1, kOpen, "/home/u/work/a.zsp"},
      {"upgrade, no switch", kUpgrade, {}, 1, 0, 1, kOpen, kUpgrade},
      {"upgrade, manual switch", kUpgrade, {"/M"}, 1, 1, 0, kOpen, kUpgrade},

      // Letter case and the extension of the program's name.
      {"ZEFRA.EXE is the builder", "/opt/ZEFRA.EXE", {}, 0, 0, 0, kNew, ""},
      {"Zefra.bin is the builder", "/opt/Zefra.bin", {"/m"}, 0, 1, 0, kNew, ""},
      {"zefra-cli is not", "/opt/zefra-cli", {}, 1, 0, 1, kOpen, "/opt/zefra-cli"},
      {"a relative program path", "bin/Upgrade.EXE", {}, 1, 0, 1, kOpen, "/home/u/work/bin/Upgrade.EXE"},

      // The switch letter is case-blind; only the character right after the first slash counts.
      {"/M works like /m", kBuilder, {"a.zsp", "/M"}, 0, 1, 0, kOpen, "/home/u/work/a.zsp"},
      {"/mxyz sets manual operation", kBuilder, {"/mxyz"}, 0, 1, 0, kNew, ""},
      {"a later /m after /x does not count", kBuilder, {"a.zsp", "/x", "/m"}, 0, 0, 1, kOpen,
       "/home/u/work/a.zsp"},
      {"upgrade: a later /m after /x does not count", kUpgrade, {"/x", "/m"}, 1, 0, 1, kOpen, kUpgrade},
      {"upgrade: the file arguments are ignored", kUpgrade, {"other.zsp", "/m"}, 1, 1, 0, kOpen,
       kUpgrade},

      // A minus and m is no manual switch; being a switch, it names no file either.
      {"builder: -m alone", kBuilder, {"-m"}, 0, 0, 1, kNew, ""},
      {"upgrade: -m is ignored", kUpgrade, {"-m"}, 1, 0, 1, kOpen, kUpgrade},

      // The new-document switch: first argument only, builder only, anything may follow.
      {"builder, /E", kBuilder, {"/E"}, 0, 0, 0, kNew, ""},
      {"builder, -edit a.zsp /m", kBuilder, {"-edit", "a.zsp", "/m"}, 0, 0, 0, kNew, ""},
      {"builder, -e not first", kBuilder, {"a.zsp", "-e"}, 0, 0, 1, kOpen, "/home/u/work/a.zsp"},
      {"upgrade, -e means nothing", kUpgrade, {"-e"}, 1, 0, 1, kOpen, kUpgrade},

      // Paths: an argument with a further slash is a file, not a switch.
      {"forward slashes stay in a path", kBuilder, {"c:/dir/a.zsp"}, 0, 0, 1, kOpen,
       "/home/u/work/c:/dir/a.zsp"},
      {"an absolute path is no switch", kBuilder, {"/home/u/a.zsp"}, 0, 0, 1, kOpen,
       "/home/u/a.zsp"},
      {"arguments behind the first slash switch are dropped", kBuilder, {"/m", "/home/u/a.zsp"},
       0, 1, 0, kNew, ""},
      {"a name in two arguments is one command text", kBuilder, {"My", "Settings.zsp"}, 0, 0, 1,
       kOpen, "/home/u/work/My Settings.zsp"},
      {"other switches are skipped", kBuilder, {"-q", "a.zsp", "/m"}, 0, 1, 0, kOpen,
       "/home/u/work/a.zsp"},
      {"empty arguments are nothing", kBuilder, {"", ""}, 0, 0, 0, kNew, ""},

      // A slash and another letter: untitled, but the automatic flags are set.
      {"builder, /x", kBuilder, {"/x"}, 0, 0, 1, kNew, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartupDecision d = DecideStartup(c.program, c.args, kCwd);
    EXPECT_EQ(d.app.m_bUpgradeExe, c.upgradeExe);
    EXPECT_EQ(d.app.m_bCommandsEnabled, c.commandsEnabled);
    EXPECT_EQ(d.app.m_bAutoStart, c.autoStart);
    EXPECT_EQ(d.app.m_bAutoExit, c.autoStart);
    EXPECT_EQ(d.app.m_bDiscoveryDone, 0);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.openPath, c.openPath);
    if (c.upgradeExe) {
      EXPECT_EQ(d.app.m_strProgramFile, c.openPath);
    }
  }
}

// ".." behind a symbolic link leads where the system resolves it, so it is not folded away.
TEST(StartupDecision, NamesKeepTheirDotDotForTheSystemToResolve) {
  EXPECT_EQ(DecideStartup(kBuilder, {"lnk/../a.zsp", "/m"}, kCwd).openPath,
            "/home/u/work/lnk/../a.zsp");
  EXPECT_EQ(DecideStartup(kBuilder, {"./a.zsp", "/m"}, kCwd).openPath, "/home/u/work/a.zsp");
  EXPECT_EQ(DecideStartup("lnk/../Update", {}, kCwd).app.m_strProgramFile,
            "/home/u/work/lnk/../Update");
}

TEST(StartupDecision, TheBuilderKeepsOnlyItsLowerCasedName) {
  EXPECT_EQ(DecideStartup("/opt/ZEFRA.EXE", {}, kCwd).app.m_strProgramFile, "zefra");
}

TEST(StartupDecision, TheRealProgramPathIsTheRunningExecutable) {
  const std::string self = RealProgramPath("ignored");
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  EXPECT_NE(self.find("test_run"), std::string::npos);
}

}  // namespace
}  // namespace zefra
