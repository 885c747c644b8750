#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/ZspBytes.h"

namespace zefra::gui::test {
namespace {

const std::string kZefra = std::string(ZEFRA_BINARY_DIR) + "/src/gui/zefra";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a program file as a person at a terminal without a graphical display would (ssh, a
// container): no DISPLAY, no WAYLAND_DISPLAY, no toolkit platform chosen; `display` names
// one when given.
Outcome RunWithoutDisplay(const zefra::test::TempDir& dir, const std::string& program,
                          const std::string& args, const std::string& display = "") {
  const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  if (!display.empty()) command += "DISPLAY=" + display + " ";
  command += "'" + program + "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
  Outcome o;
  const int raw = std::system(command.c_str());
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  o.out = zefra::test::TempDir::Read(out);
  o.err = zefra::test::TempDir::Read(err);
  return o;
}

TEST(StartWithoutDisplay, HelpAndVersionNeedNoDisplay) {
  zefra::test::TempDir dir;
  const Outcome help = RunWithoutDisplay(dir, kZefra, "--help");
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: zefra [FILE.zsp] [/m]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("zefra FILE.zsp /m"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = RunWithoutDisplay(dir, kZefra, "--version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("zefra ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
  EXPECT_EQ(version.err, "");
}

TEST(StartWithoutDisplay, WindowProgramsSayThatNoDisplayIsAvailable) {
  zefra::test::TempDir dir;
  // An upgrade executable is a copy of the program under another name (its package does
  // not matter: the display is missing before anything is read).
  const std::string upgrade = dir.File("field-upgrade");
  std::filesystem::copy_file(kZefra, upgrade);
  std::filesystem::permissions(upgrade, std::filesystem::perms::owner_all);
  struct Case {
    const char* name;
    std::string program, args, display;
    bool upgrade;
  } cases[] = {
      {"builder", kZefra, "/m", "", false},
      {"builder with a settings file", kZefra, "veloma.zsp", "", false},
      {"upgrade executable", upgrade, "", "", true},
      {"display named but not there", upgrade, "", ":4711", true},
  };
  for (const Case& c : cases) {
    const Outcome o = RunWithoutDisplay(dir, c.program, c.args, c.display);
    EXPECT_EQ(o.status, 1) << c.name << "\n" << o.err;
    EXPECT_NE(o.err.find(": no graphical display is available"), std::string::npos)
        << c.name << "\n" << o.err;
    EXPECT_EQ(o.err.find("zefra-cli upgrade " + upgrade + "\n") != std::string::npos, c.upgrade)
        << c.name << "\n" << o.err;
    EXPECT_EQ(o.out, "") << c.name;
  }
}

}  // namespace
}  // namespace zefra::gui::test
