// The simulator on its own: what a host sees on the device.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ModemDialogue.h"
#include "ModemSimulator.h"
#include "SimCommandLine.h"
#include "serial/PosixSerialPort.h"

namespace zefra::sim {
namespace {

// A host end of the line: the POSIX port, and a reader that collects what comes.
struct Host {
  // The handle stays empty if the open fails, and tests that need it assert on it before use.
  PortHandle port;
  // Every host opens its device as "COM1" at 19200 baud with 8 data bits. That rate is what a
  // modem limited to other rates refuses to answer (modem 3 below).
  explicit Host(const std::string& device) {
    port = PosixSerialPort::Open("COM1", device).port;
    LineConfig dcb;
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    if (port) port->SetCommState(dcb);
  }
  // The whole string goes out in one WriteFile call, and the byte count it returns is not checked.
  void Send(const std::string& s) { port->WriteFile(s.data(), static_cast<uint32_t>(s.size())); }
  // Everything that arrives until the line has been quiet for quietMs.
  std::string Collect(int quietMs = 150) {
    std::string got;
    // Collecting ends on a poll timeout or error, or on a zero-byte read. A reply therefore counts
    // as complete only if the modem never pauses longer than quietMs inside it.
    for (;;) {
      struct pollfd p {port->WaitDescriptor(), POLLIN, 0};
      if (::poll(&p, 1, quietMs) <= 0) return got;
      char buf[256];
      const uint32_t n = port->ReadFile(buf, sizeof buf);
      if (n == 0) return got;
      got.append(buf, n);
    }
  }
};

// Each test gets a fresh simulator. StartSim fails the test with the simulator's error text,
// though the ASSERT returns only from StartSim itself.
struct SimulatorTest : ::testing::Test {
  ModemSimulator sim;
  void StartSim(std::vector<ModemOptions> modems) {
    std::string error;
    ASSERT_TRUE(sim.Start(modems, &error)) << error;
  }
};

// The cases run in order and depend on each other: echo is off until "ate1". After that the
// command line is repeated with its "\r" before the "\r\nOK\r\n". "ate0" is still echoed because
// echo switches off only after it.
TEST_F(SimulatorTest, AnswersInCommandModeWithAndWithoutEcho) {
  ModemOptions o;
  o.identity = {{"ATI3", "Tessin 336 V2.10"}};
  StartSim({o});
  Host host(sim.Modem(0).DevicePath());
  ASSERT_TRUE(host.port);
  // An empty expected string means the modem sends nothing back within the quiet time.
  struct Case {
    const char* send;
    const char* expect;
  } cases[] = {
      {"at&f\r\n", "\r\nOK\r\n"},
      {"ATS0=0\r\n", "\r\nOK\r\n"},
      {"ati3\r\n", "\r\nTessin 336 V2.10\r\n\r\nOK\r\n"},
      {"at%rom\r\n", "\r\nOK\r\n"},
      {"hello\r\n", ""},  // not a command
      {"ate1\r\n", "\r\nOK\r\n"},
      {"at&f\r\n", "at&f\r\r\nOK\r\n"},
      {"ate0\r\n", "ate0\r\r\nOK\r\n"},
  };
  // All the cases share one host and one open port, so echo state carries from case to case.
  for (const auto& c : cases) {
    host.Send(c.send);
    EXPECT_EQ(host.Collect(), c.expect) << c.send;
  }
  // Commands are recorded in lowercase, and "hello" is absent because it is no AT command.
  EXPECT_EQ(sim.Modem(0).Commands(), (std::vector<std::string>{"at&f", "ats0=0", "ati3",
                                                               "at%rom", "ate1", "at&f", "ate0"}));
}

// Each modem gets one fault or option, and Modem(i) follows the order of the list passed to
// StartSim.
TEST_F(SimulatorTest, FaultsAndRates) {
  ModemOptions silent, secondOnly, ignoring, picky, erroring;
  silent.faults.silent = true;
  secondOnly.faults.secondProbeOnly = true;
  ignoring.faults.ignore = {"at%rom"};
  picky.rates = {38400};
  erroring.unknownAnswer = "ERROR";
  StartSim({silent, secondOnly, ignoring, picky, erroring});
  struct Case {
    size_t modem;
    const char* send;
    const char* expect;
  } cases[] = {
      {0, "at&f\r\n", ""},          {1, "at&f\r\n", ""},
      {1, "ats0=0\r\n", "\r\nOK\r\n"}, {2, "at%rom\r\n", ""},
      {2, "at\r\n", "\r\nOK\r\n"},  {3, "at&f\r\n", ""},  // the host runs at 19200
      {4, "at!flash\r\n", "\r\nERROR\r\n"},
  };
  // Each case opens its own host on that modem's device. The second-probe-only modem ignores the
  // first command it gets, and the ignoring modem stays silent only for its listed command. The
  // erroring modem answers an unknown command with its unknownAnswer.
  for (const auto& c : cases) {
    Host host(sim.Modem(c.modem).DevicePath());
    host.Send(c.send);
    EXPECT_EQ(host.Collect(), c.expect) << c.modem << " " << c.send;
  }
  // The same 38400-only modem that stayed silent at 19200 answers once the host switches the line
  // to 38400, and it reports that rate.
  Host host(sim.Modem(3).DevicePath());
  LineConfig dcb;
  dcb.BaudRate = 38400;
  host.port->SetCommState(dcb);
  host.Send("at&f\r\n");
  EXPECT_EQ(host.Collect(), "\r\nOK\r\n");
  EXPECT_EQ(sim.Modem(3).LastHostRate(), 38400u);
}

// The inner block lets the host go out of scope before the checks. After the hang-up on "ath1" the
// modem finishes and its device path no longer exists.
TEST_F(SimulatorTest, AHangUpRemovesTheDevice) {
  ModemOptions o;
  o.faults.hangUp = true;
  o.faults.hangUpOn = "ath1";
  StartSim({o});
  const std::string device = sim.Modem(0).DevicePath();
  {
    Host host(device);
    host.Send("ath1\r\n");
    EXPECT_TRUE(sim.Modem(0).WaitFinished(2000));
  }
  EXPECT_TRUE(sim.Modem(0).HungUp());
  EXPECT_TRUE(sim.AllFinished());
  struct stat st;
  EXPECT_NE(::stat(device.c_str(), &st), 0);
}

// A download-mode dialogue of the kind a family adds: takes the line on a command, collects
// raw bytes, answers on its own terms, gives the line back.
class EchoBlocksDialogue : public ModemDialogue {
 public:
  // Collects every raw byte across OnData calls from the moment the line is taken.
  std::string received;
  // Returning true claims the command. Returning false leaves any other command to the simulator's
  // default handling, which is why "at" later gets an OK.
  bool OnCommand(ModemLine& line, const std::string& command, const std::string&) override {
    if (command != "at%rom") return false;
    line.Answer("Ready");
    line.TakeLine();
    return true;
  }
  // Once "END\r\n" has arrived, the dialogue reports the byte count and gives the line back so AT
  // commands work again. It also notes the count and starts timer 7, which ends the modem.
  void OnData(ModemLine& line, const std::string& bytes) override {
    received += bytes;
    if (received.find("END\r\n") != std::string::npos) {
      line.Send("\r\nDONE " + std::to_string(received.size()) + "\r\n");
      line.ReleaseLine();
      line.Note("bytes", std::to_string(received.size()));
      line.SetTimer(10, 7);
    }
  }
  // Finishing with true shows up in the modem's notes as result "ok".
  void OnTimer(ModemLine& line, int id) override {
    if (id == 7) line.Finish(true);
  }
};

// Worked count: the leftover "\n" (1), "at&f\r\n" (6), "S0030000FC\r\n" (12) and "END\r\n" (5)
// make the 24 bytes reported. The "at&f" inside the data is raw, so only "at%rom" and "at" appear
// as commands.
TEST_F(SimulatorTest, AFamilyDialogueTakesTheLineAndGivesItBack) {
  ModemOptions o;
  o.dialogue = [] { return std::make_unique<EchoBlocksDialogue>(); };
  StartSim({o});
  Host host(sim.Modem(0).DevicePath());
  host.Send("at%rom\r\n");
  EXPECT_EQ(host.Collect(), "\r\nReady\r\n");
  // Raw data now, not commands; the line feed behind "at%rom\r" is the first byte of it.
  host.Send("at&f\r\nS0030000FC\r\nEND\r\n");
  EXPECT_EQ(host.Collect(), "\r\nDONE 24\r\n");
  host.Send("at\r\n");
  EXPECT_EQ(host.Collect(), "\r\nOK\r\n");
  EXPECT_TRUE(sim.Modem(0).WaitFinished(2000));
  EXPECT_EQ(sim.Modem(0).Notes().at("bytes"), "24");
  EXPECT_EQ(sim.Modem(0).Notes().at("result"), "ok");
  EXPECT_EQ(sim.Modem(0).Commands(), (std::vector<std::string>{"at%rom", "at"}));
}

// Both a slow answer and a stall from the start give silence for the first 50 ms and the OK within
// 3 s.
TEST_F(SimulatorTest, AnswerDelayAndStallFromTheStart) {
  ModemOptions slow;
  slow.answerDelayMs = 400;
  ModemOptions stalled;
  stalled.faults.stallMs = 400;
  for (const ModemOptions& o : {slow, stalled}) {
    StartSim({o});
    Host host(sim.Modem(0).DevicePath());
    host.Send("at\r\n");
    EXPECT_EQ(host.Collect(50), "");  // not yet
    EXPECT_EQ(host.Collect(3000), "\r\nOK\r\n");
  }
}

// Takes the line at "at%go" and notes when each piece of what follows came.
struct ArrivalDialogue : ModemDialogue {
  using Clock = std::chrono::steady_clock;
  // The mutex and the arrival list sit behind shared pointers, so the copy the dialogue factory
  // makes shares them with the test, while total stays per copy. The test reads the list as the
  // dialogue appends to it, so every access is under the mutex.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::pair<Clock::time_point, size_t>>> arrivals =
      std::make_shared<std::vector<std::pair<Clock::time_point, size_t>>>();
  size_t total = 0;
  // Unlike EchoBlocksDialogue, this dialogue takes the line before it answers.
  bool OnCommand(ModemLine& line, const std::string& command, const std::string&) override {
    if (command != "at%go") return false;
    line.TakeLine();
    line.Answer("GO");
    return true;
  }
  // Each entry pairs the arrival time with the running byte total, not with the size of that
  // piece.
  void OnData(ModemLine&, const std::string& bytes) override {
    total += bytes.size();
    std::lock_guard<std::mutex> lock(*mutex);
    arrivals->emplace_back(Clock::now(), total);
  }
};

// Worked number: a byte time is 10,000,000,000 / 19,200 ns, about 0.52 ms, which is 10 bits a byte
// at 19200 bit/s. The 960 bytes therefore need about 500 ms to cross the line.
TEST_F(SimulatorTest, APacedModemTakesNoByteBeforeTheWireHasCarriedIt) {
  using Clock = ArrivalDialogue::Clock;
  for (const bool paced : {false, true}) {
    SCOPED_TRACE(paced ? "paced" : "unpaced");
    ModemOptions o;
    o.paced = paced;
    ArrivalDialogue probe;
    auto mutex = probe.mutex;
    auto arrivals = probe.arrivals;
    o.dialogue = [probe] { return std::make_unique<ArrivalDialogue>(probe); };
    StartSim({o});
    Host host(sim.Modem(0).DevicePath());  // 19200 bit/s: 1920 bytes a second
    host.Send("at%go\r");
    ASSERT_EQ(host.Collect(), "\r\nGO\r\n");
    const std::string data(960, 'x');
    const Clock::time_point written = Clock::now();
    host.Send(data);
    // The polling gives up after 20 s, so a modem that never takes all the bytes fails the test
    // instead of hanging it.
    const Clock::time_point deadline = written + std::chrono::seconds(20);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(*mutex);
        if (!arrivals->empty() && arrivals->back().second >= data.size()) break;
      }
      ASSERT_LT(Clock::now(), deadline) << "the modem never took everything";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Byte k (counted from 1) has crossed the line no sooner than k byte times after the
    // write, however loaded the machine.
    const auto byteTime = std::chrono::nanoseconds(10000000000LL / 19200);
    std::lock_guard<std::mutex> lock(*mutex);
    bool aheadOfTheWire = false;
    for (const auto& [at, bytes] : *arrivals)
      if (at - written < byteTime * static_cast<long long>(bytes)) aheadOfTheWire = true;
    EXPECT_EQ(aheadOfTheWire, !paced);
    // Paced, it comes in pieces as it crosses, not in one read.
    if (paced) EXPECT_GT(arrivals->size(), 20u);
    // The simulator is stopped so the next pass can start it again with new options.
    sim.Stop();
  }
}

// Options given before any "--for" apply to every modem. "--for 2" picks the second modem in
// "--ports" order, the one on COM5, and "--for all" goes back to all of them. Commands and family
// names come back in lowercase, while setting values keep their case.
TEST(SimCommandLine, ReadsOptionsForAllModemsOrOne) {
  std::vector<ModemOptions> modems;
  std::string error;
  ASSERT_EQ(ParseSimCommandLine({"--ports", "2,5", "--echo", "--ident", "ATI3=Tessin 336",
                                 "--rate", "19200", "--for", "2", "--second-probe-only",
                                 "--ignore", "AT%ROM", "--hangup", "at!flash:250", "--lock",
                                 "ATI3:0", "--for",
                                 "all", "--stall", "900", "--family", "Veloma", "--set",
                                 "image=/tmp/x.s37", "--paced"},
                                modems, error),
            SimCommand::Run)
      << error;
  // "--ports 2,5" makes two modems, numbered by the listed COM numbers.
  ASSERT_EQ(modems.size(), 2u);
  EXPECT_EQ(modems[0].comNumber, 2);
  EXPECT_EQ(modems[1].comNumber, 5);
  for (const auto& m : modems) {
    EXPECT_TRUE(m.echo);
    EXPECT_EQ(m.identity, (std::vector<std::pair<std::string, std::string>>{{"ati3", "Tessin 336"}}));
    EXPECT_EQ(m.rates, std::set<uint32_t>{19200});
    // "--stall" with a bare number stalls from the start, so it has no command to stall on.
    EXPECT_EQ(m.faults.stallMs, 900u);
    EXPECT_EQ(m.faults.stallOn, "");
    EXPECT_EQ(m.family, "veloma");
    EXPECT_EQ(m.settings.at("image"), "/tmp/x.s37");
    EXPECT_TRUE(m.paced);
  }
  EXPECT_FALSE(modems[0].faults.secondProbeOnly);
  EXPECT_TRUE(modems[1].faults.secondProbeOnly);
  EXPECT_EQ(modems[1].faults.ignore, std::set<std::string>{"at%rom"});
  EXPECT_TRUE(modems[1].faults.hangUp);
  EXPECT_EQ(modems[1].faults.hangUpOn, "at!flash");
  // "at!flash:250" splits into the command to hang up on and a delay of 250.
  EXPECT_EQ(modems[1].faults.hangUpDelayMs, 250u);
  EXPECT_FALSE(modems[0].faults.lock);
  EXPECT_TRUE(modems[1].faults.lock);
  EXPECT_EQ(modems[1].faults.lockOn, "ati3");
  EXPECT_EQ(modems[1].faults.lockDelayMs, 0u);
}

// Every malformed list must give Error with a non-empty message. "--help" gives Help even after
// other options.
TEST(SimCommandLine, RefusesWhatItCannotRead) {
  const std::vector<std::vector<std::string>> bad = {
      {"--modems", "0"},        {"--modems", "2", "--ports", "3"}, {"--for", "3"},
      {"--family", "acme"},     {"--rate", "fast"},                {"--ident", "=x"},
      {"--stall", "at:soon"},   {"--bogus"},                       {"--ignore"},
      {"--lock", "ati3:later"},
  };
  for (const auto& args : bad) {
    std::vector<ModemOptions> modems;
    std::string error;
    EXPECT_EQ(ParseSimCommandLine(args, modems, error), SimCommand::Error) << args[0];
    EXPECT_FALSE(error.empty());
  }
  std::vector<ModemOptions> modems;
  std::string error;
  EXPECT_EQ(ParseSimCommandLine({"-n", "3", "--help"}, modems, error), SimCommand::Help);
  EXPECT_NE(SimHelpText().find("--second-probe-only"), std::string::npos);
  for (const char* documented : {"--lock [CMD:]MS", "complete-early=1", "joined-reports=1"})
    EXPECT_NE(SimHelpText().find(documented), std::string::npos) << documented;
}

}  // namespace
}  // namespace zefra::sim
