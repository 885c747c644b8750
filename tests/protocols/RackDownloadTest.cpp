// The Calvent rack on fake ports: one scripted modem a port.
#include <memory>

#include "ProtocolFixture.h"
#include "protocols/RackLink.h"

namespace zefra::test {
namespace {

// Fixture that puts three fake ports, COM2 to COM4, in rack table entries 0 to 2. Each port has a
// scripted modem that answers the reset and the download request and hands every line it hears to
// Take. Entry 3 gets names only: it has no handle and no active mark, so it never takes part.
class RackTest : public ProtocolTest {
 protected:
  // Ports COM2, COM3, COM4 at table entries 0, 1, 2; entry 3 never takes part.
  RackTest() {
    doc.m_nModemFamily = kFamilyCalvent;
    doc.m_strDownloadCommand = "AT%ROM\r\n";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = 13;
    // Cleared so each run starts at the fast pace; the fallback test expects it set to 1
    // afterwards.
    h.link.m_bSlowLink = 0;
    image = sim::MakeSRecordImage(1200, 32, 11);
    SetImage("rack.s37", image);
    // The count is 4 although only three ports are added below, so the code under test has to skip
    // entry 3 by its active mark rather than by the count.
    doc.m_nPortCount = 4;
    doc.m_astrLineNames[3] = "Korvo Calvent on COM5";
    doc.m_astrPortNames[3] = "COM5";
    for (int k = 0; k < 3; ++k) {
      // Entry k is port COM(k+2), and its active mark is that port number: for k = 1 that is
      // "COM3" and 3. The tests expect a dropped port to have 0 here and its number in
      // m_anPortSaved.
      const int n = k + 2;
      const std::string name = "COM" + std::to_string(n);
      FakeSerialPort& p = h.ports.Add(name);
      // The fixture opens each port itself and stores its handle in the table, so the run under
      // test starts with the rack ports already open.
      doc.m_ahRackPort[k] = h.ports.Open(name).port;
      doc.m_anPortActive[k] = n;
      doc.m_astrPortNames[k] = name;
      doc.m_astrLineNames[k] = "Korvo Calvent on " + name;
      rackPorts.push_back(&p);
      auto m = std::make_unique<ScriptedModem>(p);
      m->clock = &h.clock;
      // Both spellings of the reset are answered with OK, and the download request with "Ready",
      // so a run with no per-test changes succeeds on every port.
      m->On("at&f\r\n", "OK\r\n");
      m->On("AT&f\r\n", "OK\r\n");
      m->On("AT%ROM\r\n", "Ready\r\n");
      // Captures this and k, so each line is filed under its own port; the modems are owned by the
      // fixture and do not outlive it.
      m->onLine = [this, k](const std::string& line) { Take(k, line); };
      modems.push_back(std::move(m));
      // One accumulator a port, kept at the same index k as rackPorts and modems.
      got.emplace_back();
    }
    // The current port starts as the last rack entry; the wait test expects it to be left there
    // again.
    doc.m_hPort = doc.m_ahRackPort[2];
  }

  // Collects what port k hears. The first image line empties the accumulator, so a resent image is
  // compared from its start. An S7 record completes the image only if everything collected equals
  // it. Only then does the modem answer after 100 ms, either with that port's completion text or,
  // when it is empty, with the three answers of a good upgrade.
  void Take(int k, const std::string& line) {
    if (line == Lines(image).front()) got[k].clear();
    got[k] += line;
    if (line.rfind("S7", 0) == 0 && got[k] == image)
      modems[k]->Reply(completion[k].empty() ? "Erasing\r\nProgramming\r\nComplete\r\n"
                                             : completion[k],
                       100);
  }

  // Keeps the per-port result lines: " upgrade " with a space on each side matches "... on COM2
  // upgrade successful" but not the closing "failed firmware upgrade!" lines.
  std::vector<std::string> PortReport() const {
    std::vector<std::string> out;
    for (const auto& l : ui.logLines)
      if (l.find(" upgrade ") != std::string::npos) out.push_back(l);
    return out;
  }

  std::string image;
  std::vector<FakeSerialPort*> rackPorts;
  std::vector<std::unique_ptr<ScriptedModem>> modems;
  std::vector<std::string> got;
  // Per-port completion answers; an empty string means the default three.
  std::string completion[3];
};

TEST_F(RackTest, EveryModemGetsTheImageAndEachPortIsReported) {
  // RunRackDownload returns 0 on success and 1 on failure throughout these tests.
  EXPECT_EQ(protocols.RunRackDownload(), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], image) << k;
  EXPECT_EQ(ui.logLines,
            (std::vector<std::string>{
                "Resetting Calvent rack modems: ", "Korvo Calvent on COM2",
                "Korvo Calvent on COM3", "Korvo Calvent on COM4", "Calvent rack modems reset ok",
                "Sending download request to modems", "Modems accepted download request",
                "Sending new firmware rack.s37 to modems", "Modems EEPROM erasing...",
                "Modems EEPROM programming...", "Korvo Calvent on COM2 upgrade successful",
                "Korvo Calvent on COM3 upgrade successful",
                "Korvo Calvent on COM4 upgrade successful",
                "All Calvent rack modems successfully programmed"}));
  EXPECT_EQ(ui.progressDestroys, 1);
  // Something was written to the first port; the line above already checks that every modem got
  // the whole image.
  EXPECT_FALSE(rackPorts[0]->written.empty());
}

TEST_F(RackTest, PortThatMissesOneAnswerDropsOutAndIsReported) {
  // COM3 never says "Erasing" (a "Complete" instead would end its waits as completed).
  completion[1] = "Programming\r\n";
  // COM3 has dropped out: its active mark is 0, and the number 3 is kept in m_anPortSaved.
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  EXPECT_EQ(doc.m_anPortActive[1], 0);
  EXPECT_EQ(doc.m_anPortSaved[1], 3);
  EXPECT_EQ(PortReport(), (std::vector<std::string>{"Korvo Calvent on COM2 upgrade successful",
                                                    "Korvo Calvent on COM3 upgrade unsuccessful",
                                                    "Korvo Calvent on COM4 upgrade successful"}));
  EXPECT_EQ(ui.logLines.back(), "Some Calvent rack modems failed firmware upgrade!");
  EXPECT_EQ(Reports(), 0);  // told by the port report, without the failure box
}

// Each port says "Erasing" and "Programming" but never "Complete", so every port waits out the
// completion time-out and drops out.
TEST_F(RackTest, WhenEveryPortDropsOutInTheCompletionTheRunIsReported) {
  for (auto& c : completion) c = "Erasing\r\nProgramming\r\n";
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  EXPECT_EQ(Reports(), 1);
  EXPECT_TRUE(PortReport().empty());
  // 60 s for all the ports at once, not a wait of its own for each further one.
  EXPECT_GE(h.clock.GetTickCount() - start, 60000u);
  // The upper bound of 70000 ms rules out a separate 60 s wait for each of the three ports.
  EXPECT_LT(h.clock.GetTickCount() - start, 60000u + 10000u);
}

TEST_F(RackTest, NoPortAnsweringTheResetIsShownAndReported) {
  // With no rules left, no port answers the reset.
  for (auto& m : modems) m->ClearRules();
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  EXPECT_EQ(LogFrom("Unable to reset Calvent rack modems"),
            (std::vector<std::string>{"Unable to reset Calvent rack modems",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text, "Unable to reset Calvent rack modems");
  EXPECT_EQ(ui.boxes[0].caption, "Reset");
  // The reset failure box has the caption "Reset" and no icon.
  EXPECT_EQ(ui.boxes[0].icon, MsgIcon::None);
}

TEST_F(RackTest, RefusedRequestFallsBackToNineteenTwoHundredOnEveryPort) {
  // The request "AT%ROM" is left unanswered and only "AT!FLASH" gets "Ready". The run succeeds
  // only if it changes every port's rate and command.
  for (auto& m : modems) {
    m->ClearRules();
    m->On("at&f\r\n", "OK\r\n");
    m->On("AT&f\r\n", "OK\r\n");
    m->On("AT!FLASH\r\n", "Ready\r\n");
  }
  EXPECT_EQ(protocols.RunRackDownload(), 0);
  for (auto* p : rackPorts) {
    ASSERT_FALSE(p->states.empty());
    // The last line state set on each port is 19200 bps.
    EXPECT_EQ(p->states.back().BaudRate, 19200u);
  }
  EXPECT_EQ(doc.m_strDownloadCommand, "AT!FLASH\r\n");
  EXPECT_EQ(h.link.m_bSlowLink, 1);
}

TEST_F(RackTest, SecondResetIsSentToEveryPortWhenNoneAnsweredTheFirst) {
  for (auto& m : modems) {
    m->ClearRules();
    // This rule never answers, so the first reset is silent on every port.
    m->On("at&f\r\n", "OK\r\n", 1, 0);  // not the first time...
  }
  int resets = 0;
  ui.onPump = [&] {
    // ...but once every port has had the first one and its wait is over.
    if (resets == 0 && h.clock.GetTickCount() > 1000 + 1000 + 8000) {
      resets = 1;
      for (auto& m : modems) {
        m->On("at&f\r\n", "OK\r\n");
        m->On("AT&f\r\n", "OK\r\n");
        m->On("AT%ROM\r\n", "Ready\r\n");
      }
    }
  };
  EXPECT_EQ(protocols.RunRackDownload(), 0);
  // Each port heard the lower-case reset exactly twice: once unanswered, once answered.
  for (auto& m : modems) EXPECT_EQ(m->Count("at&f\r\n"), 2);
  EXPECT_EQ(PortReport().size(), 3u);
  EXPECT_TRUE(h.ctx.trail.dropped.empty());  // the ports taken back are no failure
}

TEST_F(RackTest, PortsThatDroppedOutStayOutAndFailTheUserCommand) {
  doc.m_strUserAtCommand = "ATS0=1";
  // COM4 drops out after "Erasing", so it must get neither the reopen nor the user command.
  completion[2] = "Erasing\r\n";  // COM4 misses "Programming" and "Complete"
  for (auto& m : modems) m->On("ATS0=1\r\n", "OK\r\n");
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  EXPECT_EQ(modems[2]->Count("ATS0=1\r\n"), 0);  // it stayed out
  EXPECT_EQ(modems[0]->Count("ATS0=1\r\n"), 1);
  // The active ports were closed and opened again before the command, quietly.
  EXPECT_EQ(rackPorts[0]->closeCalls, 1);
  EXPECT_EQ(rackPorts[2]->closeCalls, 0);
  EXPECT_FALSE(ui.Logged("Setting up modem ports"));
  EXPECT_EQ(LogFrom("Waiting for modems to reset..."),
            (std::vector<std::string>{"Waiting for modems to reset...", "Sending User AT command",
                                      "Korvo Calvent on COM2 upgrade successful",
                                      "Korvo Calvent on COM3 upgrade successful",
                                      "Korvo Calvent on COM4 upgrade unsuccessful",
                                      "Some rack modems failed user AT command!",
                                      "Modem failed firmware upgrade!",
                                      "Contact Korvo customer support at 555 0100"}));
}

TEST_F(RackTest, UserCommandAcceptedByEveryPort) {
  doc.m_strUserAtCommand = "ATS0=1";
  // Every port answers the user command, so the run ends with the accepted line followed by the
  // success line.
  for (auto& m : modems) m->On("ATS0=1\r\n", "OK\r\n");
  EXPECT_EQ(protocols.RunRackDownload(), 0);
  EXPECT_EQ(std::vector<std::string>(ui.logLines.end() - 2, ui.logLines.end()),
            (std::vector<std::string>{"Modems accepted User AT command",
                                      "All Calvent rack modems successfully programmed"}));
}

TEST_F(RackTest, APortThatCannotBeOpenedAgainCountsAsDroppedOut) {
  doc.m_strUserAtCommand = "ATS0=1";
  for (auto& m : modems) m->On("ATS0=1\r\n", "OK\r\n");
  // Opens of COM3 fail from here on, which affects the reopen before the user command; the port
  // opened by the fixture stays as it was.
  h.ports.Fail("COM3", OpenFailure::NotPresent);
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  EXPECT_EQ(doc.m_anPortSaved[1], 3);
  EXPECT_TRUE(ui.Logged("Korvo Calvent on COM3 upgrade unsuccessful"));
}

TEST_F(RackTest, AnAbortRaisedWhileOnePortIsWrittenReachesNoFurtherPort) {
  // The events pumped after the first port's write raise the abort flag: whatever the rack
  // operation, the other ports get nothing of it, and no port gets anything afterwards.
  doc.m_strUserAtCommand = "ATS0=1";
  for (auto& m : modems) m->On("ATS0=1\r\n", "OK\r\n");
  // One run for each of four rack operations: the reset, the download request, the first image
  // line and the user command.
  for (const std::string trigger :
       {std::string("at&f\r\n"), std::string("AT%ROM\r\n"), Lines(image).front(),
        std::string("ATS0=1\r\n")}) {
    // The flag and the written bytes are reset before each run, so every trigger is checked from a
    // clean start.
    doc.m_bAbortRequested = 0;
    for (auto* p : rackPorts) p->written.clear();
    std::vector<size_t> atAbort;
    // The hook only watches: it returns -1 on every offer, the same value the other tests use for
    // a write they let through. The abort is raised by the next event pump, not in the hook.
    rackPorts[0]->acceptHook = [&](const std::string& offered) {
      if (atAbort.empty() && offered == trigger) {
        // Snapshot of every port's written size at the first offer of the trigger. Port 0's count
        // is then raised by the offered size, because this write still goes through.
        for (auto* p : rackPorts) atAbort.push_back(p->written.size());
        atAbort[0] += offered.size();
        ui.onPump = [&] { doc.m_bAbortRequested = 1; };
      }
      return -1;
    };
    EXPECT_EQ(protocols.RunRackDownload(), 1) << trigger;
    ui.onPump = nullptr;
    // Three entries show that the trigger was actually offered to port 0 during the run.
    ASSERT_EQ(atAbort.size(), 3u) << trigger;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rackPorts[k]->written.size(), atAbort[k]) << trigger << k;
    // COM3, written after port 0, never got any of the trigger.
    EXPECT_EQ(rackPorts[1]->written.find(trigger), std::string::npos) << trigger;
  }
}

// A port that answers "ERROR" where a completion answer is awaited has failed, even when
// the answers that follow would have passed.
class RackErrorTest : public RackTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RackErrorTest, PortThatAnswersErrorFailsWhateverItSaysAfter) {
  // The parameter is COM3's completion text, with "ERROR" at a different place in each instance.
  completion[1] = GetParam();
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  EXPECT_EQ(doc.m_anPortSaved[1], 3);
  EXPECT_EQ(PortReport(), (std::vector<std::string>{"Korvo Calvent on COM2 upgrade successful",
                                                    "Korvo Calvent on COM3 upgrade unsuccessful",
                                                    "Korvo Calvent on COM4 upgrade successful"}));
  EXPECT_EQ(ui.logLines.back(), "Some Calvent rack modems failed firmware upgrade!");
  // Where it dropped out, for the run's last line.
  const std::vector<PortTrail>& dropped = h.ctx.trail.dropped;
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].port, "COM3");
  EXPECT_EQ(dropped[0].image, "rack.s37");
  EXPECT_TRUE(dropped[0].imageEnded);
  // The heard text ends with "ERROR" itself, without a line end after it.
  EXPECT_EQ(dropped[0].heard.substr(dropped[0].heard.size() - 5), "ERROR");
}

// ERROR replaces each of the three awaited answers in turn, and in the last case it comes before
// "Complete" with no other answer.
INSTANTIATE_TEST_SUITE_P(Answers, RackErrorTest,
                         ::testing::Values("ERROR\r\nProgramming\r\nComplete\r\n",
                                           "Erasing\r\nERROR\r\nComplete\r\n",
                                           "Erasing\r\nProgramming\r\nERROR\r\nComplete\r\n",
                                           "ERROR\r\nComplete\r\n"));

// Two ports fail in different ways, and the trail keeps one entry for each, in port order.
TEST_F(RackTest, TheTrailNamesEveryPortThatDroppedOutAndWhere) {
  // COM2 takes no more of line 5; COM3 is silent after the image.
  const std::string line5 = Lines(image)[4];
  // A return of 0 gives no room for index 4, the fifth line, so COM2's write of it is refused; the
  // trail counts lines from 1 and records 5.
  rackPorts[0]->acceptHook = [&](const std::string& offered) { return offered == line5 ? 0 : -1; };
  // COM3 answers only an empty line, so both of its remaining waits, for "Erasing" and "Complete",
  // run out after 8000 ms.
  completion[1] = "\r\n";
  EXPECT_EQ(protocols.RunRackDownload(), 1);
  const std::vector<PortTrail>& dropped = h.ctx.trail.dropped;
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].port, "COM2");
  EXPECT_TRUE(dropped[0].writeRefused);
  EXPECT_EQ(dropped[0].imageLine, 5u);
  EXPECT_EQ(dropped[1].port, "COM3");
  EXPECT_FALSE(dropped[1].writeRefused);
  EXPECT_EQ(dropped[1].awaited, (std::vector<std::string>{"Erasing\r\n", "Complete\r\n"}));
  EXPECT_EQ(dropped[1].waitedMs, 8000u);
}

class RackLinkTest : public RackTest {
 protected:
  // Exposes the rack primitives of the protocols object, so these tests can call them directly,
  // without a full run.
  RackLink& rack = protocols.Rack();
};

TEST_F(RackLinkTest, ShortWriteThatCompletesInTimeKeepsThePort) {
  // COM2 takes its line in short, partial writes; COM3 never takes any of it. The run still
  // succeeds because two ports took the whole line.
  rackPorts[0]->writeAccepts = {3, 0, 0, 2};  // the rest in three more turns
  rackPorts[1]->acceptHook = [](const std::string&) { return 0; };  // never any room
  const std::string line = "S1050000AA55FC\r\n";
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_TRUE(rack.WriteToRackModems(static_cast<uint32_t>(line.size()), line.data()));
  EXPECT_EQ(rackPorts[0]->written, line);
  EXPECT_EQ(doc.m_anPortActive[0], 2);
  EXPECT_EQ(doc.m_anPortActive[1], 0);  // gave up after 3000 ms
  EXPECT_EQ(doc.m_anPortSaved[1], 3);
  EXPECT_EQ(rackPorts[2]->written, line);
  EXPECT_GE(h.clock.GetTickCount() - start, 3000u);
  // COM3 was given up on after its 3000 ms budget, and the whole write finished within 100 ms
  // after that.
  EXPECT_LT(h.clock.GetTickCount() - start, 3100u);
}

TEST_F(RackLinkTest, LostPortDropsOutAtOnceAndNoPortTakingALineIsFalse) {
  // All three ports are lost at the current tick, so no port takes the line.
  rackPorts[0]->lostAt = h.clock.GetTickCount();
  rackPorts[1]->lostAt = h.clock.GetTickCount();
  rackPorts[2]->lostAt = h.clock.GetTickCount();
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_FALSE(rack.WriteToRackModems(4, "at\r\n"));
  // A lost port drops out at once, without the 3000 ms write budget.
  EXPECT_LT(h.clock.GetTickCount() - start, 10u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(doc.m_anPortActive[k], 0);
  ASSERT_EQ(h.ctx.trail.dropped.size(), 3u);
  for (const PortTrail& t : h.ctx.trail.dropped) {
    EXPECT_TRUE(t.portLost) << t.port;
    EXPECT_EQ(t.command, "at\r\n") << t.port;
  }
}

// Two cases in which nothing may be written: an abort is requested, or m_bPortOpen is clear.
// Neither counts as a failed write, and neither drops a port.
TEST_F(RackLinkTest, NothingWrittenWithoutAPortOrAfterAnAbort) {
  doc.m_bAbortRequested = 1;
  EXPECT_TRUE(rack.WriteToRackModems(4, "at\r\n"));
  ModemResponse ok("OK\r\n");
  // After an abort the wait returns -1 at once.
  EXPECT_EQ(rack.WaitForRackResponse(1, &ok, 1000), -1);
  doc.m_bAbortRequested = 0;
  doc.m_bPortOpen = 0;
  EXPECT_TRUE(rack.WriteToRackModems(4, "at\r\n"));
  for (auto* p : rackPorts) EXPECT_TRUE(p->written.empty());
  for (int k = 0; k < 3; ++k) EXPECT_NE(doc.m_anPortActive[k], 0);  // nobody dropped out
}

TEST_F(RackLinkTest, WaitServesThePortsAtOnceAndLeavesTheLastOneCurrent) {
  // COM2 already holds the answer. COM4 has it after other text, which still counts as a match.
  // COM3 gets nothing.
  rackPorts[0]->Arrive("OK\r\n");
  rackPorts[2]->Arrive("junk OK\r\n");
  ModemResponse ok("OK\r\n");
  const uint32_t start = h.clock.GetTickCount();
  EXPECT_EQ(rack.WaitForRackResponse(1, &ok, 8000), 0);
  // COM3 was silent: it had the whole time-out, beside the others.
  EXPECT_GE(h.clock.GetTickCount() - start, 8000u);
  EXPECT_LE(h.clock.GetTickCount() - start, 8001u);
  // COM3 ran out of time and dropped out. The other two answered, so the wait returns 0.
  EXPECT_EQ(doc.m_anPortActive[1], 0);
  EXPECT_EQ(doc.m_hPort, doc.m_ahRackPort[2]);
}

TEST_F(RackLinkTest, AbortDuringAWaitDropsNobody) {
  ui.onPump = [&] {
    // The abort is raised after 1500 ms of the 8000 ms wait; the wait returns -1 and no port is
    // dropped for it.
    if (h.clock.GetTickCount() > 1500) doc.m_bAbortRequested = 1;
  };
  ModemResponse ok("OK\r\n");
  EXPECT_EQ(rack.WaitForRackResponse(1, &ok, 8000), -1);
  for (int k = 0; k < 3; ++k) EXPECT_NE(doc.m_anPortActive[k], 0);
}

TEST_F(RackLinkTest, DrainEmptiesEveryActivePort) {
  // 3000 bytes must be drained in many reads, none of them over the 80-byte limit.
  rackPorts[0]->Arrive(std::string(3000, 'x'));
  rackPorts[2]->Arrive("Erasing\r\n");
  doc.m_anPortActive[2] = 0;  // not taking part: left alone
  EXPECT_EQ(rack.DrainRackModems(80), 0);
  EXPECT_EQ(rackPorts[0]->Pending(), 0u);
  for (uint32_t cb : rackPorts[0]->readRequests) EXPECT_LE(cb, 80u);
  // The inactive entry keeps all 9 bytes of "Erasing\r\n".
  EXPECT_EQ(rackPorts[2]->Pending(), 9u);
}

}  // namespace
}  // namespace zefra::test
