// An upgrade whose terminal or reader goes away goes on to its end; a service manager's stop
// (SIGTERM) is the abort request. The program as built against zefra-modem-sim.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "Processes.h"
#include "SRecord.h"
#include "VelomaUpgradeFixture.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

struct DetachedUpgrade : VelomaUpgradeFixture {
  // A Veloma modem that keeps the image it receives.
  std::vector<std::string> SimArgs() const {
    return {kSim, "--family", "veloma", "--set", "image=" + dir.File("received.s37")};
  }
  std::string Trace() const { return TempDir::Read(dir.File("trace.txt")); }
};

// `zefra-cli upgrade ... | head -n 3`: the reader has gone after three lines, the upgrade
// goes on to its end, and the exit status says how it ended.
TEST_F(DetachedUpgrade, AReaderThatGoesAwayDoesNotEndTheUpgrade) {
  Child sim(SimArgs());
  const std::string dev = sim.ReadLine();
  const RunResult r = RunProgram(
      {"/bin/bash", "-c",
       "\"$0\" upgrade \"$1\" --port \"$2\" --yes --trace \"$3\" | head -n 3; "
       "echo \"status ${PIPESTATUS[0]}\" >&2",
       kCli, settings, dev, dir.File("trace.txt")},
      {}, noInput);
  EXPECT_EQ(Lines(r.out).size(), 3u) << r.out;
  EXPECT_NE(r.err.find("status 0\n"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::Read(dir.File("received.s37")), TempDir::Read(image));
  EXPECT_NE(Trace().find("close"), std::string::npos);
}

// The signal arrives in the middle of the image; what the run does with it is a table row.
struct SignalCase {
  int signal;
  int exitStatus;
  bool imageArrives;
};

class SignalMidImage : public DetachedUpgrade,
                       public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalMidImage, EndsAsTheSignalAsks) {
  const SignalCase c = GetParam();
  Child sim(SimArgs());
  const std::string dev = sim.ReadLine();
  Child cli({kCli, "upgrade", settings, "--port", dev, "--yes", "--trace", dir.File("trace.txt")},
            {}, noInput);
  ASSERT_TRUE(cli.WaitForError(": 20%", 60000)) << "the image transfer did not get going";
  cli.Signal(c.signal);
  std::string out, err;
  EXPECT_EQ(cli.Finish(out, err), c.exitStatus) << err;
  const std::string received = TempDir::Read(dir.File("received.s37"));
  // The trace ends with the port closed, in every case.
  const std::string trace = Trace();
  EXPECT_NE(trace.rfind("close"), std::string::npos);
  if (c.imageArrives) {
    EXPECT_EQ(received, TempDir::Read(image));
    EXPECT_NE(err.find("Zefra: Firmware upgrade successful\n"), std::string::npos) << err;
  } else {
    EXPECT_NE(received, TempDir::Read(image));
    EXPECT_NE(out.find("ABORTED: Firmware upgrade aborted...\n"), std::string::npos) << out;
    // No question for a stop request: it is the abort already decided.
    EXPECT_EQ(err.find("Abort firmware upgrade, and exit?"), std::string::npos) << err;
    const std::string last = "Zefra: Program Aborted\n";
    ASSERT_GE(err.size(), last.size());
    EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidImage,
                         ::testing::Values(SignalCase{SIGHUP, 0, true},
                                           SignalCase{SIGPIPE, 0, true},
                                           SignalCase{SIGTERM, 143, false}),
                         [](const auto& info) {
                           return std::string(info.param.signal == SIGHUP    ? "Hangup"
                                              : info.param.signal == SIGPIPE ? "BrokenPipe"
                                                                             : "Terminate");
                         });

}  // namespace
}  // namespace zefra::test
