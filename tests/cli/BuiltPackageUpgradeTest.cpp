// An upgrade executable built by zefra-cli build upgrades a simulated modem through
// zefra-cli upgrade: the images the modem receives are the files the package was built from.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Processes.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/WindowProgramStandIn.h"
#include "package/RecordDefaults.h"

namespace zefra::test {
namespace {

// Both programs are run as separate processes, so the test drives the binaries as built rather
// than linking the command code into the test.
const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

// Opens /dev/null for use as a child's standard input and closes it when the loop pass ends, so
// neither build nor upgrade reads from the terminal running the tests.
struct NullInput {
  int fd = ::open("/dev/null", O_RDONLY);
  ~NullInput() { ::close(fd); }
};

TEST(BuiltPackageUpgrade, SimulatedModemReceivesThePackagedImages) {
  // A family name passed to the simulator, the code written into the settings, and whether a
  // loader is packaged; veloma names "NOFILEHERE" as its loader, so only its firmware is compared.
  struct Case {
    const char* family;
    int code;
    bool loader;
  } cases[] = {{"tessin", kFamilyTessin, true}, {"veloma", kFamilyVeloma, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    PackageWorkspace ws;
    NullInput noTerminal;
    const std::string loader = MakeSRecords(12, 21);
    const std::string firmware = MakeSRecords(150, 22);
    ws.Write("zefra", PackageWorkspace::Read(WindowProgramStandIn()), 0755);
    ws.Write("loader.s37", loader);
    ws.Write("fw.s37", firmware);
    const std::string settings =
        ws.WriteSettings("Field.zsp", c.code, c.loader ? "loader.s37" : "NOFILEHERE", "fw.s37");

    // Stops this case on failure, since every later step needs field.exe, the package that build
    // writes into the workspace.
    RunResult build = RunProgram({kCli, "build", settings}, {}, noTerminal.fd);
    ASSERT_EQ(build.exitCode, 0) << build.err;
    const std::string exe = ws.Path("field.exe");
    // The sources go away: the images can only come from the package.
    std::filesystem::remove(ws.Path("loader.s37"));
    std::filesystem::remove(ws.Path("fw.s37"));

    // The simulator writes the firmware and loader it receives to got-fw and got-loader; its first
    // output line is the device path that upgrade is given with --port.
    Child sim({kSim, "--family", c.family, "--set", "image=" + ws.Path("got-fw"), "--set",
               "loader-image=" + ws.Path("got-loader")});
    const std::string dev = sim.ReadLine();
    ASSERT_FALSE(dev.empty());
    RunResult up = RunProgram({kCli, "upgrade", exe, "--port", dev, "--yes"}, {}, noTerminal.fd);
    EXPECT_EQ(up.exitCode, 0) << up.out << up.err;
    EXPECT_NE(up.err.find("Firmware upgrade successful"), std::string::npos) << up.err;
    // Equal bytes here prove the images travelled inside the package, because the source files
    // were deleted before the upgrade ran.
    EXPECT_EQ(PackageWorkspace::Read(ws.Path("got-fw")), firmware);
    if (c.loader) {
      EXPECT_EQ(PackageWorkspace::Read(ws.Path("got-loader")), loader);
    }
    // Ends the simulator before the next case starts its own.
    sim.Stop();
  }
}

}  // namespace
}  // namespace zefra::test
