// The pieces zefra-cli upgrade is made of: its modem choice rule, the progress line and
// Ctrl-C as a pollable event.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "log/FailureSummary.h"
#include "InterruptSignal.h"
#include "ModemChoiceRule.h"
#include "PortArguments.h"
#include "ProgressBar.h"
#include "serial/PortMap.h"

namespace zefra::cli {
namespace {

TEST(ModemChoiceRuleTest, FirstPortThenStoredThenTheOnlyOne) {
  const std::vector<std::string> two = {"Unknown Modem on COM2", "Korvo Veloma on COM5"};
  const std::vector<std::string> one = {"Korvo Veloma on COM5"};
  struct Case {
    const std::vector<std::string>* labels;
    std::string firstPort;
    int preselected;
    int expected;
  };
  const Case cases[] = {
      {&two, "COM5", 0, 1},   // the first given port wins over the stored modem
      {&two, "COM2", 1, 0},
      {&two, "COM7", 1, -1},  // nothing found on it: no other modem stands in
      {&two, "", 0, 0},
      {&two, "", -1, -1},     // two modems and no rule names one
      {&one, "COM9", -1, -1},
      {&one, "", 3, 0},       // the only one found
      {&one, "", -1, 0},
      {&two, "COM", -1, -1},  // a port name matches whole, not as a prefix
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseModemByRule(*c.labels, c.firstPort, c.preselected), c.expected)
        << c.firstPort << " " << c.preselected;
  EXPECT_EQ(ChooseModemByRule({}, "COM1", -1), -1);
}

TEST(ProgressBarTest, TheBarFollowsThePositionWithinTheRange) {
  ProgressBar bar;
  bar.caption = "Veloma Firmware Upgrade";
  bar.lower = 100;
  bar.upper = 300;
  struct Case {
    int pos;
    std::string status, percent, line;
  };
  const Case cases[] = {
      {100, "", " 0 %", "Veloma Firmware Upgrade [..............................]  0 %"},
      {200, "Sending firmware", "50%",
       "Sending firmware [###############...............]  50%"},
      {300, "Sending firmware", "100%", "Sending firmware [##############################] 100%"},
      {999, "Done", "100%", "Done [##############################] 100%"},  // kept in range
      {-5, "Start", "0%", "Start [..............................]   0%"},
  };
  for (const Case& c : cases) {
    bar.pos = c.pos;
    bar.status = c.status;
    bar.percent = c.percent;
    EXPECT_EQ(bar.Render(), c.line);
  }
  // An empty range is a finished transfer.
  bar.lower = bar.upper = 0;
  bar.status = "Sending";
  bar.percent = "100%";
  EXPECT_EQ(bar.Render(), "Sending [##############################] 100%");
}

// Once the transfer tells its bytes: how many of how many, the rate and the time left, and
// the status cut so that the line never wraps on an 80-column terminal.
TEST(ProgressBarTest, BytesRateAndTimeLeftFitTheTerminal) {
  ProgressBar bar;
  bar.status = "Sending new firmware demo-veloma.s37 to modem";
  bar.percent = "50%";
  bar.pos = 50;
  bar.sent = 69120;
  bar.total = 138240;
  EXPECT_EQ(bar.Render(100), "Sending new firmware demo-veloma.s37 to modem [########........]  50%  69.1/138.2 KB");
  bar.rate = 1920;
  EXPECT_EQ(bar.Render(80), "Sending new firm... [########........]  50%  69.1/138.2 KB  1.9 KB/s  0:36 left");
  EXPECT_EQ(bar.PlainLine(),
            "Sending new firmware demo-veloma.s37 to modem: 50%, 69.1/138.2 KB, 1.9 KB/s, 0:36 left");
  struct Case {
    uint64_t sent, total;
    double rate;
    uint64_t seconds;
    std::string bytes, perSecond, duration;
  };
  const Case cases[] = {
      {812, 8432, 96, 36, "812/8,432 B", "96 B/s", "0:36"},
      {2500000, 12000000, 11520, 3723, "2.5/12.0 MB", "11.5 KB/s", "1:02:03"},
      {0, 9999, 1.5e6, 600, "0/9,999 B", "1.5 MB/s", "10:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesOfTotal(c.sent, c.total), c.bytes);
    EXPECT_EQ(ByteRate(c.rate), c.perSecond);
    EXPECT_EQ(Duration(c.seconds), c.duration);
  }
}

// The last line of a failed upgrade: where the run was and what the modem said.
TEST(FailureSummaryTest, NamesThePortTheLineOrStepAndTheAnswerOrSilence) {
  UpgradeTrail inImage;
  inImage.port = "COM1";
  inImage.command = "at%rom\r\n";
  inImage.image = "fw.s37";
  inImage.imageLine = 57;
  inImage.heard = "\r\nERROR\r\n";
  UpgradeTrail afterImage = inImage;
  afterImage.imageEnded = true;
  afterImage.heard = "";
  afterImage.awaited = {"Complete\r\n"};
  afterImage.waitedMs = 8000;
  UpgradeTrail atCommand = afterImage;
  atCommand.imageLine = 0;
  atCommand.heard = "at%rom\r\r\nOK\r\n";
  atCommand.awaited = {"Ready\r\n", "ERROR"};
  UpgradeTrail full = inImage;
  full.writeRefused = true;
  UpgradeTrail lost = full;
  lost.imageLine = 21;
  lost.portLost = true;
  // A rack: every port that dropped out, each with its own account.
  UpgradeTrail rack;
  PortTrail refused = full;
  refused.port = "COM2";
  refused.imageLine = 12;
  PortTrail error = afterImage;
  error.port = "COM3";
  error.awaited = {"Erasing\r\n", "Complete\r\n"};
  error.heard = "\r\nERROR";
  PortTrail reopened;
  reopened.port = "COM4";
  reopened.command = "ATS0=1\r\n";
  reopened.portFault = "the port did not open again";
  rack.dropped = {refused, error, reopened};
  struct Case {
    const UpgradeTrail* trail;
    std::string device, line;
  };
  const Case cases[] = {
      {&inImage, "/dev/pts/3",
       "the upgrade failed on COM1 (/dev/pts/3) at line 57 of fw.s37: the modem answered \"ERROR\""},
      {&afterImage, "",
       "the upgrade failed on COM1 after the last line of fw.s37, waiting for \"Complete\": the "
       "modem was silent for 8 s"},
      {&atCommand, "/dev/ttyUSB0",
       "the upgrade failed on COM1 (/dev/ttyUSB0) after \"at%rom\", waiting for \"Ready\" or "
       "\"ERROR\": the modem answered \"at%rom / OK\""},
      {&full, "", "the upgrade failed on COM1 at line 57 of fw.s37: the modem took no more bytes"},
      {&lost, "/dev/ttyUSB0",
       "the upgrade failed on COM1 (/dev/ttyUSB0) at line 21 of fw.s37: the port went away "
       "(the modem hung up or was unplugged)"},
      {&rack, "",
       "the upgrade failed on COM2 at line 12 of fw.s37: the modem took no more bytes; on COM3 "
       "after the last line of fw.s37, waiting for \"Erasing\" or \"Complete\": the modem "
       "answered \"ERROR\"; on COM4 after \"ATS0=1\": the port did not open again"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureSummary(*c.trail, [&](const std::string&) { return c.device; }), c.line);
  EXPECT_EQ(FailureSummary(UpgradeTrail{}, nullptr), "");  // nothing was sent
  // Each port of a rack with its own device.
  const auto devices = [](const std::string& port) { return "/dev/pts/" + port.substr(3); };
  EXPECT_EQ(FailureSummary(rack, devices).rfind("the upgrade failed on COM2 (/dev/pts/2) at", 0),
            0u);
  EXPECT_NE(FailureSummary(rack, devices).find("; on COM3 (/dev/pts/3) after"), std::string::npos);
}

TEST(InterruptSignalTest, CtrlCWakesAPollInsteadOfEndingTheProgram) {
  InterruptSignal interrupt;
  ASSERT_GE(interrupt.Descriptor(), 0);
  EXPECT_FALSE(interrupt.Take());
  std::raise(SIGINT);
  std::raise(SIGINT);
  struct pollfd p {interrupt.Descriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 0), 1);
  EXPECT_TRUE(interrupt.Take());
  EXPECT_FALSE(interrupt.Take());  // the burst is taken once
  EXPECT_EQ(::poll(&p, 1, 0), 0);
}

TEST(PortArgumentsTest, ComNamesStandAndDevicePathsTakeTheirNumber) {
  PortMap map;
  map.AddFromList("COM1=/dev/pts/7,COM3=/dev/ttyUSB0");
  struct Case {
    std::string argument;
    int number;
    std::string problem;
  };
  const Case cases[] = {
      {"COM5", 5, ""},           // a name needs no device to be probed
      {"com12", 12, ""},
      {"COM65", 65, ""},
      {"/dev/ttyUSB0", 3, ""},   // mapped already
      {"/dev/pts/9", 2, ""},     // the lowest free number, for this run
      {"/dev/pts/9", 2, ""},     // and the same again
      {"/dev/pts/10", 4, ""},
      {"COM99", 0, "COM99: out of range (COM1 to COM65)"},
      {"COM66", 0, "COM66: out of range (COM1 to COM65)"},
      {"ttyUSB0", 0, "--port wants COMn or a device path, not \"ttyUSB0\""},
      {"COM0", 0, "--port wants COMn or a device path, not \"COM0\""},
      {"", 0, "--port wants COMn or a device path, not \"\""},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(ResolvePortArgument(map, c.argument, problem), c.number) << c.argument;
    EXPECT_EQ(problem, c.problem) << c.argument;
  }
  EXPECT_EQ(map.DeviceOf("COM2"), "/dev/pts/9");

  std::vector<int> numbers;
  std::string bad;
  EXPECT_TRUE(ResolvePortArguments(map, {"/dev/pts/10", "COM1"}, numbers, bad));
  EXPECT_EQ(numbers, (std::vector<int>{4, 1}));
  EXPECT_FALSE(ResolvePortArguments(map, {"COM1", "modem"}, numbers, bad));
  EXPECT_EQ(bad, "--port wants COMn or a device path, not \"modem\"");

  // A device without a number in the map is told once with the one it got for the run; one
  // that is not there is named with its own reason later.
  std::vector<std::string> given;
  EXPECT_TRUE(ResolvePortArguments(
      map, {"/dev/null", "/dev/ttyUSB0", "/dev/ttyNOPE", "/etc/passwd", "/dev/null"}, numbers, bad,
      &given));
  EXPECT_EQ(numbers, (std::vector<int>{5, 3, 6, 7})) << "a device named twice is one port";
  EXPECT_EQ(given, (std::vector<std::string>{"/dev/null is COM5 for this run"}));
}

}  // namespace
}  // namespace zefra::cli
