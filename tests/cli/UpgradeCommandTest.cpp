// zefra-cli upgrade end to end: the program as built, modems from zefra-modem-sim on
// pseudo-terminals, the person's terminal a pseudo-terminal too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Processes.h"
#include "SRecord.h"
#include "discovery/SysfsTelephony.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

const char* const kImage =
    "S00D00007A656672612074657374FA\r\n"
    "S3150001000000112233445566778899AABBCCDDEEFFF1\r\n"
    "S70500010000F9\r\n";

// A terminal for the person: the program reads its answers from the slave side.
struct Terminal {
  int master = -1, slave = -1;
  Terminal() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Terminal() {
    ::close(master);
    ::close(slave);
  }
  void Type(const std::string& text) {
    EXPECT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
};

struct NullInput {
  int fd = ::open("/dev/null", O_RDONLY);
  ~NullInput() { ::close(fd); }
};

struct UpgradeCommand : ::testing::Test {
  TempDir dir;
  std::string settings, original;
  NullInput noTerminal;

  // A Veloma settings file naming the image beside it.
  UpgradeCommand() {
    dir.Write("fw.s37", kImage);
    original = ZspBytes(7, Values());
    settings = dir.Write("veloma.zsp", original);
  }
  static ZspValues Values() {
    ZspValues v;
    v.number = {{"m_nModemFamily", 1}, {"m_nBaudRateIndex", 14}, {"m_nParityIndex", 4}};
    v.text = {{"m_strBrandName", "Korvo"},
              {"m_strProductName", "Veloma"},
              {"m_strFirmwareFile", "fw.s37"},
              {"m_strLoadModuleFile", "NOFILEHERE"},
              {"m_strUserAtCommand", ""}};
    return v;
  }
};

TEST_F(UpgradeCommand, WithoutATerminalOrYesItStopsBeforeAnything) {
  // Not even the file is read: it does not exist.
  RunResult r = RunProgram({kCli, "upgrade", dir.File("missing.zsp"), "--port", "COM1"}, {},
                           noTerminal.fd);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no terminal"), std::string::npos) << r.err;

  Child sim({kSim});
  const std::string dev = sim.ReadLine();
  r = RunProgram({kCli, "upgrade", settings, "--port", dev}, {}, noTerminal.fd);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(TempDir::Read(settings), original);  // not saved either
}

TEST_F(UpgradeCommand, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {kCli, "upgrade", settings, "--yes", "--all-rack", "--single-rack"},
      {kCli, "upgrade", settings, "--yes", "--port", "modem0"},
      {kCli, "upgrade", "--yes"},
  };
  for (const auto& argv : cases) {
    RunResult r = RunProgram(argv, {}, noTerminal.fd);
    EXPECT_EQ(r.exitCode, 2) << argv.back() << "\n" << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(UpgradeCommand, TheStoredModemIsChosenOnlyWhenItNamesAFoundModemExactly) {
  if (!FindUsbModems("/sys").empty()) GTEST_SKIP() << "this machine has USB modem lines";
  // Modems on COM10 and COM11, none on COM1.
  Child sim({kSim, "--ports", "10,11", "--family", "veloma", "--set",
             "image=" + dir.File("got{n}.s37"), "--set", "program-ms=100"});
  sim.ReadLine();
  sim.ReadLine();
  const std::string ports = sim.ReadLine();
  ASSERT_EQ(ports.rfind("ZEFRA_PORTS=", 0), 0u) << ports;
  const std::map<std::string, std::string> env = {{"ZEFRA_PORTS", ports.substr(12)}};
  // An image the modem takes (every record's checksum adds up).
  const std::string image = sim::MakeSRecordImage(300, 32, 40);
  dir.Write("fw.s37", image);

  struct Case {
    const char* stored;
    int exitCode;
    const char* upgraded;  // the image file of the modem upgraded, or none
  };
  const Case cases[] = {
      // The modem on COM1 is not there: another port is never upgraded in its place.
      {"Unknown Modem on COM1", 2, nullptr},
      {"Unknown Modem on COM11", 0, "got2.s37"},
  };
  for (const Case& c : cases) {
    ZspValues v = Values();
    v.text["m_strSelectedModem"] = c.stored;
    const std::string file = dir.Write("stored.zsp", ZspBytes(7, v));
    RunResult r = RunProgram({kCli, "upgrade", file, "--yes"}, env, noTerminal.fd);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.stored << "\n" << r.out << r.err;
    if (c.upgraded) {
      EXPECT_EQ(TempDir::Read(dir.File(c.upgraded)), image) << c.stored;
    } else {
      EXPECT_EQ(r.out.find("Resetting"), std::string::npos) << r.out;
      EXPECT_NE(r.err.find("Unknown Modem on COM1 was not found"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--port"), std::string::npos) << r.err;
      EXPECT_EQ(TempDir::Read(dir.File("got1.s37")), "");
      EXPECT_EQ(TempDir::Read(dir.File("got2.s37")), "");
    }
  }
}

TEST_F(UpgradeCommand, NoToTheConfirmationOnTheTerminalEndsWithoutALogLine) {
  Child sim({kSim});
  const std::string dev = sim.ReadLine();
  Terminal terminal;
  terminal.Type("n\n");
  RunResult r = RunProgram({kCli, "upgrade", settings, "--port", dev}, {}, terminal.slave);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Verify Modem Upgrade: Begin Veloma upgrade?\n"
                       "WARNING: Do not interrupt upgrade process! [y/n] "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Firmware upgrade"), std::string::npos) << r.err;
  const std::string last = "zefra-cli: Upgrade cancelled\n";
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << r.err;
}

TEST_F(UpgradeCommand, CtrlCDuringTheRunIsTheCloseRequest) {
  // A modem that answers AT commands but never enters its download mode: the run waits.
  Child sim({kSim});
  const std::string dev = sim.ReadLine();
  Child cli({kCli, "upgrade", settings, "--port", dev, "--yes"}, {}, noTerminal.fd);
  std::string line;
  while ((line = cli.ReadLine()) != "Sending download request to modem") {
    ASSERT_FALSE(line.empty()) << "the run did not reach the download request";
  }
  cli.Signal(SIGINT);
  std::string out, err;
  EXPECT_EQ(cli.Finish(out, err), 130);
  EXPECT_NE(out.find("Processing user abort request, please wait...\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ABORTED: Firmware upgrade aborted...\n"), std::string::npos) << out;
  EXPECT_NE(err.find("Abort Upgrade: Abort firmware upgrade, and exit?\n"), std::string::npos);
  const std::string last = "Zefra: Program Aborted\n";
  ASSERT_GE(err.size(), last.size());
  EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
}

// The run writes the modem it was given into the settings file as that one field: a change
// another program made while the confirmation was open stays.
TEST_F(UpgradeCommand, SavingTheChosenModemKeepsWhatWasChangedMeanwhile) {
  Child sim({kSim});
  const std::string dev = sim.ReadLine();
  Terminal terminal;
  Child cli({kCli, "upgrade", settings, "--port", dev}, {}, terminal.slave);
  ASSERT_TRUE(cli.WaitForError("Begin Veloma upgrade?\nWARNING: Do not interrupt upgrade "
                               "process! [y/n] "));
  const RunResult set = RunProgram({kCli, "set", settings, "m_strSupportPhone=555-1234"}, {},
                                   noTerminal.fd);
  ASSERT_EQ(set.exitCode, 0) << set.err;
  terminal.Type("y\n");
  std::string out, err;
  EXPECT_EQ(cli.Finish(out, err), 1) << err;  // this modem takes no download
  const RunResult fields = RunProgram({kCli, "inspect", "--json", settings}, {}, noTerminal.fd);
  ASSERT_EQ(fields.exitCode, 0) << fields.err;
  const auto json = nlohmann::json::parse(fields.out);
  EXPECT_EQ(json["fields"]["m_strSupportPhone"], "555-1234");
  EXPECT_EQ(json["fields"]["m_strSelectedModem"].get<std::string>().rfind("Unknown Modem on COM", 0),
            0u)
      << fields.out;
}

// On a terminal the first Ctrl-C asks whether to abort; a second one while the question is
// open answers it Yes, and the command ends as the shell expects of Ctrl-C.
TEST_F(UpgradeCommand, ASecondCtrlCAnswersTheAbortQuestionYes) {
  Child sim({kSim});
  const std::string dev = sim.ReadLine();
  Terminal terminal;
  terminal.Type("y\n");  // Begin the upgrade
  Child cli({kCli, "upgrade", settings, "--port", dev}, {}, terminal.slave);
  std::string line;
  while ((line = cli.ReadLine()) != "Sending download request to modem") {
    ASSERT_FALSE(line.empty()) << "the run did not reach the download request";
  }
  cli.Signal(SIGINT);
  ASSERT_TRUE(cli.WaitForError("Abort Upgrade: Abort firmware upgrade, and exit? [y/n] "));
  cli.Signal(SIGINT);
  std::string out, err;
  EXPECT_EQ(cli.Finish(out, err), 130) << err;
  EXPECT_NE(out.find("Processing user abort request, please wait...\n"), std::string::npos)
      << out;
  const std::string last = "Zefra: Program Aborted\n";
  ASSERT_GE(err.size(), last.size());
  EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
  // The outcome the person asked for closes the run alone: no failure box ahead of it.
  EXPECT_EQ(err.find("Failed firmware upgrade"), std::string::npos) << err;
}

// A failed upgrade is told once on the terminal: the failure report with whom to call, not
// the outcome box again behind it.
TEST_F(UpgradeCommand, AFailedUpgradeIsToldOnce) {
  Child sim({kSim});  // answers AT commands, never takes a download
  const std::string dev = sim.ReadLine();
  RunResult r = RunProgram({kCli, "upgrade", settings, "--port", dev, "--yes"}, {}, noTerminal.fd);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.size() > 0 && r.err.find("Zefra: Failed firmware upgrade\n"
                                             "Contact Korvo customer support at ") !=
                                      std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Firmware upgrade failed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\n\n"), std::string::npos) << r.err;
  // It ends with where it failed and what the modem said, which the trace alone told before.
  const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
  EXPECT_EQ(last.rfind("zefra-cli: the upgrade failed on COM", 0), 0u) << r.err;
  EXPECT_NE(last.find("(" + dev + ") after \""), std::string::npos) << last;
  EXPECT_NE(last.find("waiting for \""), std::string::npos) << last;
  EXPECT_NE(last.find(": the modem answered \"OK\"\n"), std::string::npos) << last;
}

// A port that cannot be used is named once with its reason, and the modems found so are none:
// said once, and the run that would only say it again is not started.
TEST_F(UpgradeCommand, APortThatDoesNotExistIsNamedOnceAndNoModemsToldOnce) {
  RunResult r = RunProgram({kCli, "upgrade", settings, "--port", "/dev/ttyNOPE", "--yes"}, {},
                           noTerminal.fd);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "zefra-cli: /dev/ttyNOPE: No such file or directory\n"
            "Zefra: No modems found on system, Check power and cables\n");
  EXPECT_EQ(r.out.find("ABORTED"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zefra::test
