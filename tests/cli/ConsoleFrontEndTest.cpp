/*
 * These tests exercise ConsoleFrontEnd, which takes the place of dialogs on a console. It writes
 * each message to one stream as "caption: text", with "Zefra" when the caption is empty or absent,
 * and writes log lines to the other stream while counting them in the document. Questions are
 * answered from presetAnswer when it gives a value, otherwise from yesNoAnswer. A modem is chosen
 * by firstPort, then by the document's stored label, then as the only one offered. Waits end early
 * on port bytes or Ctrl-C, and a caught Ctrl-C reaches its handler only through
 * PumpWaitingMessages.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "ConsoleFrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ConsoleFrontEnd, MessagesGoOutAsCaptionAndTextAndLogLinesAreKept) {
  CZefraDoc doc;
  std::ostringstream messages, log;
  ConsoleFrontEnd ui(doc, log, messages);
  EXPECT_EQ(ui.MessageBox("Selected comport not present", "Port Error", MsgButtons::Ok,
                          MsgIcon::None),
            MsgAnswer::Ok);
  // StandardMessage takes no caption, so the expected line carries "Zefra" in front.
  StandardMessage(ui, "No modems found on system, Check power and cables");
  ui.AppendLogLine("Setting up modem port");
  EXPECT_EQ(messages.str(),
            "Port Error: Selected comport not present\n"
            "Zefra: No modems found on system, Check power and cables\n");
  EXPECT_EQ(log.str(), "Setting up modem port\n");
  // The single AppendLogLine also counts one line in the document.
  EXPECT_EQ(doc.m_nLineCount, 1);
}

TEST(ConsoleFrontEnd, QuestionsTakeTheSetAnswerAndTheModemChoiceKeepsThePreselected) {
  CZefraDoc doc;
  std::ostringstream log, messages;
  ConsoleFrontEnd ui(doc, log, messages);
  // Both answers are tried, so the result must follow the setting rather than a fixed default.
  for (MsgAnswer a : {MsgAnswer::No, MsgAnswer::Yes}) {
    ui.yesNoAnswer = a;
    EXPECT_EQ(ui.MessageBox("Continue?", "", MsgButtons::YesNo, MsgIcon::Question), a);
  }
  // rfind at position 0 tests for a prefix: the empty caption is printed as "Zefra".
  EXPECT_EQ(messages.str().rfind("Zefra: Continue?\n", 0), 0u);
  std::string chosen;
  doc.m_strSelectedModem = "b on COM2";  // the stored choice names the modem whole
  int index = 1;
  EXPECT_TRUE(ui.ChooseModem("Select", "Modem", {"a on COM1", "b on COM2"}, chosen, index));
  EXPECT_EQ(chosen, "b on COM2");
  // An empty list gives false, yet it is not counted as a refusal.
  EXPECT_FALSE(ui.ChooseModem("Select", "Modem", {}, chosen, index));
  EXPECT_FALSE(ui.ModemChoiceRefused());  // nothing found: no choice to refuse
  // A label it only begins (another port) is no choice.
  doc.m_strSelectedModem = "b on COM";
  chosen.clear();
  // "b on COM" begins "b on COM2" but does not equal it; a prefix match would wrongly pick COM2,
  // and chosen must stay empty.
  EXPECT_FALSE(ui.ChooseModem("Select", "Modem", {"a on COM1", "b on COM2"}, chosen, index));
  EXPECT_EQ(chosen, "");
  EXPECT_TRUE(ui.ModemChoiceRefused());
}

TEST(ConsoleFrontEnd, AWaitEndsWhenThePortHasBytes) {
  CZefraDoc doc;
  ConsoleFrontEnd ui(doc);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The byte is already in the pipe, so the read end is ready at once; a finish well under 30 s
  // shows the byte, not the 60000 time-out, ended the wait.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  const auto start = Clock::now();
  ui.WaitForEvents(fds[0], 60000);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));  // the bytes, not the time-out
  close(fds[0]);
  close(fds[1]);
}

TEST(ConsoleFrontEnd, CtrlCEndsAWaitAndIsDeliveredOnceAtTheNextPump) {
  CZefraDoc doc;
  ConsoleFrontEnd ui(doc);
  int interrupts = 0;
  ui.CatchInterrupts([&] { ++interrupts; });
  // The signal is caught now, but its handler must wait for a pump.
  raise(SIGINT);
  EXPECT_FALSE(ui.Interrupted());  // not before a pump delivers it
  const auto start = Clock::now();
  // -1 gives no port to watch, so only the pending interrupt can end this wait early.
  ui.WaitForEvents(-1, 60000);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  ui.PumpWaitingMessages();
  // The second pump finds nothing left: one Ctrl-C is one delivery.
  ui.PumpWaitingMessages();
  EXPECT_EQ(interrupts, 1);
  EXPECT_TRUE(ui.Interrupted());
}

// The second Ctrl-C may come after the abort question is printed but before its answer is
// read; it must still answer the question Yes, never leave the read waiting for ever.
TEST(ConsoleFrontEnd, ACtrlCJustBeforeTheAnswerIsReadAnswersTheAbortQuestion) {
  // The child forks off so that a read left hanging, or its alarm, ends only the child and shows
  // up in its exit status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a read left waiting ends the child here
    // A pseudo-terminal becomes standard input and nobody writes its master side, so a reply can
    // only come from the second interrupt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(3);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, STDIN_FILENO) < 0) _exit(3);
    CZefraDoc doc;
    std::ostringstream out, err;
    ConsoleFrontEnd ui(doc, out, err);
    ui.askOnTerminal = true;
    MsgAnswer answer = MsgAnswer::No;
    ui.CatchInterrupts([&] {
      raise(SIGINT);  // the second Ctrl-C, before the answer is read
      answer = ui.MessageBox("Abort firmware upgrade, and exit?", "Abort Upgrade",
                             MsgButtons::YesNo, MsgIcon::Question);
    });
    // The first Ctrl-C; the pump runs the handler, which raises the second one and then asks.
    raise(SIGINT);
    ui.PumpWaitingMessages();
    _exit(answer == MsgAnswer::Yes ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An alarm kill means no normal exit, and WTERMSIG names the signal.
  ASSERT_TRUE(WIFEXITED(status)) << "the answer was never read (signal " << WTERMSIG(status)
                                 << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ConsoleFrontEnd, ACommandsRuleAnswersSomeQuestionsAndOkCancelFollowsYesAndNo) {
  CZefraDoc doc;
  std::ostringstream log, messages;
  ConsoleFrontEnd ui(doc, log, messages);
  ui.yesNoAnswer = MsgAnswer::Yes;
  // nullopt lets a question fall through to yesNoAnswer.
  ui.presetAnswer = [](const std::string& text, const std::string&) -> std::optional<MsgAnswer> {
    if (text == "Upgrade all rack modems?") return MsgAnswer::No;
    return std::nullopt;
  };
  EXPECT_EQ(ui.MessageBox("Upgrade all rack modems?", "", MsgButtons::YesNo, MsgIcon::Question),
            MsgAnswer::No);
  EXPECT_EQ(ui.MessageBox("Begin Veloma upgrade?", "Verify Modem Upgrade", MsgButtons::YesNo,
                          MsgIcon::Question),
            MsgAnswer::Yes);
  // OkCancel follows yesNoAnswer: Yes gives Ok, and No gives Cancel below.
  EXPECT_EQ(ui.MessageBox("Error saving Zefra settings", "Initiate Upgrade",
                          MsgButtons::OkCancel, MsgIcon::Question),
            MsgAnswer::Ok);
  ui.yesNoAnswer = MsgAnswer::No;
  EXPECT_EQ(ui.MessageBox("Error saving Zefra settings", "Initiate Upgrade",
                          MsgButtons::OkCancel, MsgIcon::Question),
            MsgAnswer::Cancel);
  EXPECT_EQ(messages.str(),
            "Zefra: Upgrade all rack modems?\n"
            "Verify Modem Upgrade: Begin Veloma upgrade?\n"
            "Initiate Upgrade: Error saving Zefra settings\n"
            "Initiate Upgrade: Error saving Zefra settings\n");
}

TEST(ConsoleFrontEnd, TheModemChoiceTakesTheFirstPortThenTheStoredThenTheOnlyModem) {
  CZefraDoc doc;
  std::ostringstream log, messages;
  ConsoleFrontEnd ui(doc, log, messages);
  const std::vector<std::string> two = {"Korvo Veloma on COM2", "Unknown Modem on COM5"};
  std::string chosen = two[0];
  int index = 0;  // what an empty stored label preselects
  // Two modems, no stored label and no first port leave nothing to choose, and the reason is
  // printed.
  EXPECT_FALSE(ui.ChooseModem("Select", "Select Veloma modem", two, chosen, index));
  EXPECT_NE(messages.str().find("2 modems to choose from and none named"), std::string::npos);

  ui.firstPort = "COM5";
  // The modem on COM5 is picked, and index reports its position, 1.
  EXPECT_TRUE(ui.ChooseModem("Select", "Select Veloma modem", two, chosen, index));
  EXPECT_EQ(chosen, "Unknown Modem on COM5");
  EXPECT_EQ(index, 1);

  // Nothing found on the first port given: no modem found elsewhere stands in for it.
  ui.firstPort = "COM9";
  // Only the COM2 modem is offered while COM9 was asked for, so the choice is refused rather than
  // taken from another port.
  EXPECT_FALSE(ui.ChooseModem("Select", "Select Veloma modem", {two[0]}, chosen, index));
  EXPECT_TRUE(ui.ModemChoiceRefused());
  EXPECT_NE(messages.str().find("COM9, the first --port: no modem to upgrade answered there"),
            std::string::npos);

  ui.firstPort.clear();  // no port named: the only modem offered
  index = 0;
  // With no port named and one modem offered, that modem is taken.
  EXPECT_TRUE(ui.ChooseModem("Select", "Select Veloma modem", {two[0]}, chosen, index));
  EXPECT_EQ(chosen, "Korvo Veloma on COM2");
}

}  // namespace
}  // namespace zefra::cli
