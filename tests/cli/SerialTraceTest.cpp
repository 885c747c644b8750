// The serial trace of zefra-cli (--trace FILE, ZEFRA_TRACE=FILE) against zefra-modem-sim.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "SRecord.h"
#include "fakes/ZspBytes.h"
#include "serial/SerialTrace.h"

namespace zefra::test {
namespace {

const std::string kCli = BuiltProgram("src/cli/zefra-cli");
const std::string kSim = BuiltProgram("tools/modem-sim/zefra-modem-sim");

// The bytes of one direction of a port, joined as the trace shows them.
std::string Joined(const std::vector<std::string>& lines, const std::string& port, char dir) {
  const std::regex re("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} " + port + " \\" + dir + " (.*)");
  std::string all;
  std::smatch m;
  for (const auto& l : lines)
    if (std::regex_match(l, m, re)) all += m[1];
  return all;
}

// Veloma settings at 115,200 bit/s that send fw.s37 and no user command.
std::string VelomaSettings(TempDir& dir) {
  ZspValues v;
  v.number = {{"m_nModemFamily", 1}, {"m_nBaudRateIndex", 14}, {"m_nParityIndex", 4}};
  v.text = {{"m_strBrandName", "Korvo"},       {"m_strProductName", "Veloma"},
            {"m_strFirmwareFile", "fw.s37"},   {"m_strLoadModuleFile", "NOFILEHERE"},
            {"m_strUserAtCommand", ""}};
  return dir.Write("veloma.zsp", ZspBytes(7, v));
}

TEST(SerialTrace, BytesAreEscapedAndLineSettingsNamed) {
  std::string s;
  const char bytes[] = "at&f\r\n\t\\ ~\x7f\x00\xff";
  AppendEscaped(s, bytes, sizeof bytes - 1);
  EXPECT_EQ(s, "at&f\\r\\n\\t\\\\ ~\\x7f\\x00\\xff");
  LineConfig dcb;
  dcb.BaudRate = 38400;
  dcb.ByteSize = 8;
  dcb.Parity = LineConfig::NoParity;
  dcb.StopBits = LineConfig::OneStopBit;
  dcb.fOutxCtsFlow = 1;
  EXPECT_EQ(DescribeLineConfig(dcb), "38400 8N1, RTS/CTS");
  dcb = LineConfig{};
  dcb.BaudRate = 19200;
  dcb.ByteSize = 7;
  dcb.Parity = LineConfig::EvenParity;
  dcb.StopBits = LineConfig::TwoStopBits;
  dcb.fOutX = dcb.fInX = 1;
  EXPECT_EQ(DescribeLineConfig(dcb), "19200 7E2, XON/XOFF");
}

TEST(SerialTrace, AProbeWritesEveryByteAndEventOfItsPorts) {
  Child sim({kSim, "--echo"});
  const std::string dev = sim.ReadLine();
  ASSERT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;
  TempDir dir;
  const std::string trace = dir.File("trace.txt");
  RunResult r = RunProgram({kCli, "probe", "--port", "COM1", "--port", "COM2", "--trace", trace},
                           {{"ZEFRA_PORTS", "COM1=" + dev + ",COM2=/dev/zefra-no-such-port"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(TempDir::Read(trace));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("# Zefra serial trace of zefra-cli (pid ", 0), 0u) << lines[0];
  const std::string t = "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} ";
  auto has = [&](const std::string& pattern) {
    for (const auto& l : lines)
      if (std::regex_match(l, std::regex(t + pattern))) return true;
    return false;
  };
  EXPECT_TRUE(has("COM1 open " + dev));
  EXPECT_TRUE(has("COM1 line 38400 8N1, RTS/CTS"));
  EXPECT_TRUE(has("COM1 > at&f\\\\r\\\\n"));
  EXPECT_TRUE(has("COM1 close"));
  EXPECT_TRUE(has("COM2 open failed: /dev/zefra-no-such-port: No such file or directory"));
  // What the modem said, echo first, as it arrived.
  EXPECT_EQ(Joined(lines, "COM1", '<').rfind("at&f\\r\\r\\nOK\\r\\n", 0), 0u)
      << Joined(lines, "COM1", '<');
  // The events in their order.
  size_t open = 0, close = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" COM1 open ") != std::string::npos) open = i;
    if (lines[i].find(" COM1 close") != std::string::npos) close = i;
  }
  EXPECT_LT(open, close);

  // A trace file that cannot be written stops the command before anything is done.
  r = RunProgram({kCli, "probe", "--port", "COM1", "--trace", dir.File("no/such/dir/t.txt")},
                 {{"ZEFRA_PORTS", "COM1=" + dev}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "zefra-cli: --trace " + dir.File("no/such/dir/t.txt") +
                       ": No such file or directory\n");
}

// ZEFRA_TRACE traces an upgrade as it goes: killed in the middle of the transfer, the trace
// holds every line up to that moment, each whole.
TEST(SerialTrace, TheEnvironmentTracesAnUpgradeAndAKilledRunKeepsItsTrace) {
  TempDir dir;
  dir.Write("fw.s37", sim::MakeSRecordImage(4000 * 32, 32));  // Veloma: 10 ms a line
  const std::string settings = VelomaSettings(dir);
  Child sim({kSim, "--family", "veloma"});
  const std::string dev = sim.ReadLine();
  const std::string trace = dir.File("upgrade-trace.txt");
  const int devNull = ::open("/dev/null", O_RDONLY);
  Child cli({kCli, "upgrade", settings, "--port", dev, "--yes"}, {{"ZEFRA_TRACE", trace}}, devNull);
  ::close(devNull);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string text;
  while (std::chrono::steady_clock::now() < deadline) {
    text = TempDir::Read(trace);
    if (std::count(text.begin(), text.end(), '\n') > 0 && text.find(" > S3") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(text.find(" > S3"), std::string::npos) << "no image line was traced";
  cli.Signal(SIGKILL);
  cli.Wait();
  text = TempDir::Read(trace);
  // The trace of a run that did not end ends in zero bytes (the rest of its mapping).
  text.erase(text.find_last_not_of('\0') + 1);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');  // no line cut in half
  const auto lines = Lines(text);
  EXPECT_EQ(lines[0].rfind("# Zefra serial trace of zefra-cli", 0), 0u);
  const std::regex form("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} COM[0-9]+ .+");
  for (size_t i = 2; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], form)) << lines[i];
  EXPECT_NE(text.find(" > AT!FLASH\\r\\n"), std::string::npos);
  EXPECT_NE(text.find(" > S00"), std::string::npos);
}

// Opening a trace empties its file: a trace that names a file the command reads (by any
// name: a symbolic or a hard link) is refused before anything is opened, naming both.
TEST(SerialTrace, ATraceThatNamesAnInputIsRefused) {
  TempDir dir;
  const std::string image = sim::MakeSRecordImage(20 * 32, 32);
  dir.Write("fw.s37", image);
  ZspValues v;
  v.number = {{"m_nModemFamily", 1}, {"m_nBaudRateIndex", 14}};
  v.text = {{"m_strFirmwareFile", "fw.s37"}, {"m_strLoadModuleFile", "NOFILEHERE"}};
  const std::string settingsBytes = ZspBytes(7, v);
  const std::string settings = dir.Write("v.zsp", settingsBytes);
  const std::string firmware = dir.File("fw.s37");
  ASSERT_EQ(::symlink("fw.s37", dir.File("soft.txt").c_str()), 0);
  ASSERT_EQ(::link(firmware.c_str(), dir.File("hard.txt").c_str()), 0);
  const std::map<std::string, std::string> ports = {{"ZEFRA_PORTS", "COM1=/dev/zefra-no-such-port"}};
  struct Case {
    std::vector<std::string> args;
    std::string env;  // ZEFRA_TRACE, when the trace is named so
    std::string told;
  };
  const std::vector<Case> cases = {
      {{"upgrade", settings, "--yes", "--port", "COM1", "--trace", settings}, "",
       "--trace " + settings + " is the same file as " + settings},
      {{"upgrade", settings, "--yes", "--port", "COM1", "--trace", firmware}, "",
       "--trace " + firmware + " is the same file as " + firmware},
      {{"upgrade", settings, "--yes", "--port", "COM1", "--trace", dir.File("soft.txt")}, "",
       "--trace " + dir.File("soft.txt") + " is the same file as " + firmware},
      {{"upgrade", settings, "--yes", "--port", "COM1"}, dir.File("hard.txt"),
       "ZEFRA_TRACE=" + dir.File("hard.txt") + " is the same file as " + firmware},
      {{"probe", "--settings", settings, "--port", "COM1"}, firmware,
       "ZEFRA_TRACE=" + firmware + " is the same file as " + firmware},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), kCli);
    std::map<std::string, std::string> env = ports;
    if (!c.env.empty()) env["ZEFRA_TRACE"] = c.env;
    const RunResult r = RunProgram(argv, env);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, "zefra-cli: " + c.told +
                         ", which this command reads; give the trace another name\n");
    EXPECT_EQ(TempDir::Read(firmware), image);
    EXPECT_EQ(TempDir::Read(settings), settingsBytes);
  }
}

// Two runs side by side naming one trace: the second is refused before it opens a port,
// naming the trace and the run that writes it, and the first one's trace is never emptied
// under it (it wrote into a mapping of the file: a shrunk file would end it with SIGBUS).
TEST(SerialTrace, AnotherRunsTraceIsRefused) {
  TempDir dir;
  dir.Write("fw.s37", sim::MakeSRecordImage(500 * 32, 32));
  const std::string settings = VelomaSettings(dir);
  Child sim({kSim, "--family", "veloma", "-n", "2"});
  const std::string dev = sim.ReadLine(), second = sim.ReadLine();
  const std::string trace = dir.File("shared-trace.txt");
  const int devNull = ::open("/dev/null", O_RDONLY);
  Child first({kCli, "upgrade", settings, "--port", dev, "--yes"}, {{"ZEFRA_TRACE", trace}},
              devNull);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (TempDir::Read(trace).find(" > S3") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(TempDir::Read(trace).find(" > S3"), std::string::npos) << "no image line was traced";

  const std::string firstPid = std::to_string(first.Pid());
  const std::string holder = "zefra-cli (pid " + firstPid + ")";
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{kCli, "probe", "--port", second, "--trace", trace}, {}, "--trace " + trace},
      {{kCli, "upgrade", settings, "--port", second, "--yes"}, {{"ZEFRA_TRACE", trace}},
       "ZEFRA_TRACE=" + trace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const RunResult r = RunProgram(c.args, c.env, devNull);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, "zefra-cli: " + c.shown + " is in use by " + holder +
                         ", which traces into it; give the trace another name\n");
  }
  ::close(devNull);

  std::string out, err;
  EXPECT_EQ(first.Finish(out, err), 0) << err;
  const std::string text = TempDir::Read(trace);
  EXPECT_EQ(text.find('\0'), std::string::npos) << "the trace was cut to its length";
  EXPECT_EQ(text.rfind("# Zefra serial trace of " + holder, 0), 0u);
  EXPECT_EQ(text.find(second), std::string::npos) << "the refused runs opened no port";
  EXPECT_NE(text.find(" close\n"), std::string::npos);
}

// A trace that cannot grow stops with one notice; the upgrade goes on to its end. Run under
// a file-size limit, and where a small file system can be made, on a full one.
TEST(SerialTrace, ATraceThatCannotGrowStopsAndTheUpgradeGoesOn) {
  TempDir dir;
  dir.Write("fw.s37", sim::MakeSRecordImage(400 * 32, 32));
  const std::string settings = VelomaSettings(dir);
  const std::string small = dir.File("small");
  ::mkdir(small.c_str(), 0755);
  const bool canMount =
      RunProgram({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                  "mount -t tmpfs -o size=24k none " + small})
          .exitCode == 0;
  struct Case {
    std::string shell;  // what runs zefra-cli
    std::string trace;
    std::string reason;
  };
  std::vector<Case> cases = {{"ulimit -f 48 && exec", dir.File("t.txt"), "File too large"}};
  if (canMount) {
    cases.push_back({"mount -t tmpfs -o size=24k none " + small + " && exec", small + "/t.txt",
                     "No space left on device"});
  }
  for (const Case& c : cases) {
    Child sim({kSim, "--family", "veloma"});
    const std::string dev = sim.ReadLine();
    const std::string command = c.shell + " " + kCli + " upgrade " + settings + " --port " + dev +
                                " --yes --trace " + c.trace;
    const std::vector<std::string> argv =
        canMount && c.shell.rfind("mount", 0) == 0
            ? std::vector<std::string>{"/usr/bin/unshare", "-m", "/bin/sh", "-c", command}
            : std::vector<std::string>{"/bin/sh", "-c", command};
    const RunResult r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << c.reason << ": " << r.err;
    const std::string notice = "trace " + c.trace + ": " + c.reason + "; tracing stopped\n";
    const size_t at = r.err.find(notice);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(notice, at + 1), std::string::npos) << "told once: " << r.err;
  }
  if (!canMount) GTEST_SKIP() << "the full file system was not tried: no tmpfs can be mounted here";
}

}  // namespace
}  // namespace zefra::test
