// Build Executable in the window: the program part is the window program itself, and a build
// never writes over what it reads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "StartedApp.h"
#include "run/CommandIds.h"
#include "fakes/WindowProgramStandIn.h"
#include "package/WindowProgramMark.h"
#include "run/StartupDecision.h"

namespace zefra::gui::test {
namespace {

using BuildInWindow = StartedAppTest;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window program this build made carries the mark a build looks for; the test program,
// which holds the same window code, does not: the mark is the program's, not the library's.
TEST(WindowProgram, TheBuiltWindowProgramCarriesTheMark) {
  EXPECT_EQ(KindOfProgramPart(std::string(ZEFRA_BINARY_DIR) + "/src/gui/zefra"),
            ProgramPartKind::WindowProgram);
  EXPECT_EQ(KindOfProgramPart(RealProgramPath(nullptr)), ProgramPartKind::OtherProgram);
}

TEST_F(BuildInWindow, TheSettingsFileIsNoOutputAndTheBoxSaysSo) {
  dir.Write("zefra", Read(zefra::test::WindowProgramStandIn()));
  const std::string before = Read(settingsPath);
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  files.answers = {settingsPath};
  frame.OnCommand(ID_BUILD_EXECUTABLE);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                               "Could not create executable file veloma.zsp\nveloma.zsp is the "
                               "settings file of this build; choose another name for the "
                               "executable."});
  EXPECT_EQ(Read(settingsPath), before);

  boxes.boxes.clear();
  files.answers = {dir.File("Veloma Field.bin")};
  frame.OnCommand(ID_BUILD_EXECUTABLE);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Create executable file Veloma Field.bin"});
}

// The running program is looked at first; here it is the test program, no window program,
// and nothing stands beside the settings: the person learns both places.
TEST_F(BuildInWindow, AMissingProgramPartIsNamedWithWhereItWasLookedFor) {
  CMainFrame& frame = Start(true, {settingsPath, "/m"});
  frame.OnCommand(ID_BUILD_EXECUTABLE);
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{"The builder's program part, the Zefra window program, was "
                                     "not found. It was looked for at:\n" +
                                     RealProgramPath(nullptr) + ": another program\n" +
                                     dir.File("zefra") + ": No such file or directory"});
  EXPECT_TRUE(files.requests.empty()) << "no output is asked for";
}

}  // namespace
}  // namespace zefra::gui::test
