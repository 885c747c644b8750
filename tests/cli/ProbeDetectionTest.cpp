// zefra-cli probe without --port: the program's own detection, end to end.
#include <gtest/gtest.h>

#include <string>

#include "Processes.h"
#include "discovery/SysfsTelephony.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

// The modem lines of this machine would be listed instead of the simulated modem.
bool MachineHasUsbModemLines() { return !FindUsbModems("/sys").empty(); }

TEST(ProbeDetection, WithoutLinesThePortsOfTheMapAreProbed) {
  if (MachineHasUsbModemLines()) GTEST_SKIP() << "this machine has USB modem lines";
  Child sim({kSim, "--ports", "4"});
  ASSERT_TRUE(sim.Started());
  const std::string dev = sim.ReadLine();
  ASSERT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;

  RunResult r = RunProgram({kCli, "probe"}, {{"ZEFRA_PORTS", "COM4=" + dev}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Unknown Modem on COM4\n");
}

TEST(ProbeDetection, NothingFoundIsTold) {
  if (MachineHasUsbModemLines()) GTEST_SKIP() << "this machine has USB modem lines";
  RunResult r = RunProgram({kCli, "probe"}, {{"ZEFRA_PORTS", "COM9=/dev/zefra-no-such-port"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Zefra: No modems found on system, Check power and cables"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zefra::test
