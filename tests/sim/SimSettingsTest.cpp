// The --set settings of the simulator's download dialogues: what it refuses, what its help
// says, and how long a modem keeps serving after a download.
#include <poll.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModemSimulator.h"
#include "SimCommandLine.h"
#include "SimSettings.h"
#include "serial/PosixSerialPort.h"

namespace zefra::sim {
namespace {

struct Refusal {
  std::vector<std::string> args;
  std::string says;  // part of the error
};

TEST(SimSettings, RefusesUnknownKeysEmptyAndMalformedValues) {
  const std::vector<Refusal> cases = {
      {{"--family", "veloma", "--set", "imgae=x.s37"}, "unknown setting imgae"},
      {{"--family", "veloma", "--set", "imgae=x.s37"}, "image, "},  // the valid keys listed
      {{"--family", "veloma", "--set", "image="}, "image wants a value"},
      {{"--family", "veloma", "--set", "program-ms=soon"}, "program-ms wants a number"},
      {{"--family", "veloma", "--set", "linger=-5"}, "linger wants a number"},
      {{"--family", "pramond", "--set", "at-boot=yes"}, "at-boot wants 0 or 1"},
      {{"--family", "veloma", "--set", "silent-at=nowhere"}, "silent-at wants one of"},
      {{"--family", "tessin", "--set", "image=/no/such/folder/got.s37"},
       "image: no such folder /no/such/folder"},
      {{"--set", "image=got.s37"}, "--set needs --family"},
  };
  for (const auto& c : cases) {
    std::vector<ModemOptions> modems;
    std::string error;
    EXPECT_EQ(ParseSimCommandLine(c.args, modems, error), SimCommand::Error) << c.args.back();
    EXPECT_NE(error.find(c.says), std::string::npos) << c.args.back() << ": " << error;
  }
}

TEST(SimSettings, TakesEveryKeyOfTheTable) {
  for (const auto& s : SimSettings()) {
    std::string value = s.kind == SimSetting::Kind::Path ? "got.s37" : "1";
    if (s.kind == SimSetting::Kind::Choice) value = s.choices.front();
    std::vector<ModemOptions> modems;
    std::string error;
    EXPECT_EQ(ParseSimCommandLine({"--family", s.families.empty() ? "veloma" : s.families.front(),
                                   "--set", s.key + "=" + value},
                                  modems, error),
              SimCommand::Run)
        << s.key << ": " << error;
  }
}

TEST(SimSettings, HelpDocumentsEveryKeyAndWhenTheProgramEnds) {
  const std::string help = SimHelpText();
  for (const auto& s : SimSettings()) {
    EXPECT_NE(help.find("  " + s.key + "="), std::string::npos) << s.key;
  }
  for (const char* key : {"image=", "linger=", "loader-image=", "silent-at="}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(help.find("finished download"), std::string::npos);
  EXPECT_NE(help.find("until it is interrupted"), std::string::npos);
}

// A host end of a simulated modem's line.
struct Host {
  PortHandle port;
  explicit Host(const std::string& device) {
    port = PosixSerialPort::Open("COM1", device).port;
    LineConfig dcb;
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    if (port) port->SetCommState(dcb);
  }
  void Send(const std::string& s) { port->WriteFile(s.data(), static_cast<uint32_t>(s.size())); }
  // What arrives until `until` is among it or timeoutMs pass.
  std::string CollectUntil(const std::string& until, int timeoutMs = 10000) {
    std::string got;
    while (got.find(until) == std::string::npos) {
      struct pollfd p {port->WaitDescriptor(), POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      char buf[256];
      const uint32_t n = port->ReadFile(buf, sizeof buf);
      if (n) got.append(buf, n);
    }
    return got;
  }
  // One Veloma download of a two-line image, up to its completion answer.
  std::string Download() {
    Send("at%rom\r");
    if (CollectUntil("Ready").find("Ready") == std::string::npos) return "no Ready";
    Send("S1130000000102030405060708090A0B0C0D0E0F74\r\nS9030000FC\r\n");
    return CollectUntil("Complete");
  }
};

TEST(SimSettings, AModemKeepsServingAfterADownloadUnlessTheLingerTimeIsSet) {
  ModemSimulator sim;
  ModemOptions veloma;
  veloma.family = "veloma";
  veloma.settings["program-ms"] = "20";
  ModemOptions lingering = veloma;
  lingering.settings["linger"] = "100";
  std::string error;
  ASSERT_TRUE(sim.Start({veloma, lingering}, &error)) << error;

  Host a(sim.Modem(0).DevicePath());
  Host b(sim.Modem(1).DevicePath());
  EXPECT_NE(a.Download().find("Complete"), std::string::npos);
  EXPECT_NE(b.Download().find("Complete"), std::string::npos);
  EXPECT_TRUE(sim.Modem(1).WaitFinished(10000));
  // The other one is upgraded again, as a user trying a second upgrade does.
  EXPECT_NE(a.Download().find("Complete"), std::string::npos);
  a.Send("at\r");
  EXPECT_NE(a.CollectUntil("OK").find("OK"), std::string::npos);
  EXPECT_FALSE(sim.Modem(0).Finished());
  EXPECT_FALSE(sim.AllFinished());
}

// An upgrade broken off in the middle of the image: the modem's download mode gives up after
// its idle time and the modem answers AT commands again, so the next try finds it.
TEST(SimSettings, DownloadModeEndsWhenTheHostFallsSilent) {
  ModemSimulator sim;
  ModemOptions veloma;
  veloma.family = "veloma";
  veloma.settings["idle-ms"] = "300";
  std::string error;
  ASSERT_TRUE(sim.Start({veloma}, &error)) << error;
  Host host(sim.Modem(0).DevicePath());
  host.Send("at%rom\r");
  ASSERT_NE(host.CollectUntil("Ready").find("Ready"), std::string::npos);
  host.Send("S1130000000102030405060708090A0B0C0D0E0F74\r\n");
  ASSERT_TRUE(sim.Modem(0).WaitForNote("download-timed-out", 10000));
  host.Send("at\r");
  EXPECT_NE(host.CollectUntil("OK").find("OK"), std::string::npos);
  EXPECT_EQ(sim.Modem(0).Commands(), (std::vector<std::string>{"at%rom", "at"}));
  // And a new download starts from its first line.
  EXPECT_NE(host.Download().find("Complete"), std::string::npos);
  EXPECT_EQ(sim.Modem(0).Notes().at("lines"), "2");
}

}  // namespace
}  // namespace zefra::sim
