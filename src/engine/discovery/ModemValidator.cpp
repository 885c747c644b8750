/*
 * Checks whether the modem on a port is the settings' product by sending its configured AT
 * commands and matching the answers. ValidationDialogue prepares the settings' texts once, then
 * Next hands a dialogue runner one step at a time and takes each step's outcome back as its
 * argument. ModemValidator runs one dialogue on its link.
 */
#include "discovery/ModemValidator.h"

#include <algorithm>
#include <cctype>

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "serial/SerialLink.h"

namespace zefra {

namespace {
constexpr double kRowTimeoutMs = 1500;
constexpr double kOkTimeoutMs = 1000;
constexpr uint32_t kPauseBetweenRowsMs = 1000;
}  // namespace

std::string PrepareModemCommand(const std::string& atCommand) {
  std::string cmd = atCommand;
  std::transform(cmd.begin(), cmd.end(), cmd.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The test runs after lowering, so "AT" counts, and "at" anywhere in the text is enough; "I3"
  // becomes "ati3\r\n".
  if (cmd.find("at") == std::string::npos) cmd = "at" + cmd;
  if (cmd.find('\r') == std::string::npos) cmd += "\r\n";
  if (cmd.size() > kMaxIdentificationText) cmd.resize(kMaxIdentificationText);
  return cmd;
}

std::vector<std::string> SplitModemAnswers(const std::string& text) {
  std::vector<std::string> answers;
  std::string line;
  auto take = [&] {
    if (!line.empty() && answers.size() < kMaxIdentificationAnswers) {
      if (line.size() > kMaxIdentificationText) line.resize(kMaxIdentificationText);
      answers.push_back(line);
    }
    line.clear();
  };
  for (char c : text) {
    // "OK\r\nERROR\r\n" gives {"OK", "ERROR"}; answers past the twentieth are dropped.
    if (c == '\n') take();
    else if (c != '\r') line += c;
  }
  take();
  return answers;
}

ValidationDialogue::ValidationDialogue(const CZefraDoc& doc, bool probing) : probing_(probing) {
  const Row row1{PrepareModemCommand(doc.m_strAtCommand1), SplitModemAnswers(doc.m_strResponse1)};
  const Row row2{PrepareModemCommand(doc.m_strAtCommand2), SplitModemAnswers(doc.m_strResponse2)};
  const Row row3{PrepareModemCommand(doc.m_strAtCommand3), SplitModemAnswers(doc.m_strResponse3)};
  rows_[0] = row1;
  rows_[1] = row3;
  rows_[2] = row2;
  // The test answers go with the first row (in the settings' order) that has answers.
  test_.command = PrepareModemCommand("");
  // Rows with no answers are skipped; when none has any, the test command stays a bare "at\r\n".
  for (const Row* row : {&row1, &row2, &row3}) {
    if (!row->answers.empty()) {
      test_.command = row->command;
      break;
    }
  }
  test_.answers = SplitModemAnswers(doc.m_strResponseTest);
  refusal_ = "Selected modem " + doc.m_strSelectedModem + " is not a valid " +
             doc.m_strProductName + " modem";
  userInfo_ = doc.m_strUserInfoMessage;
}

DialogueStep ValidationDialogue::Refuse(const std::string& text) {
  result_ = 0;
  if (probing_) {
    state_ = State::Over;
    return DialogueStep::Done(0);
  }
  refusal_ = text;
  state_ = State::Refused;
  return DialogueStep::Log(text);
}

DialogueStep ValidationDialogue::Next(int last) {
  const bool haveTest = !test_.answers.empty();
  for (;;) {
    switch (state_) {
      case State::SeekRow:
        // Past the third row without test answers, no row can have been tried, since a miss
        // refuses at once; nothing was checked and the modem is accepted.
        if (++row_ == 3) {
          if (!haveTest) {
            unchecked_ = true;
            return DialogueStep::Done(1);
          }
          state_ = State::WaitTest;
          return DialogueStep::Write(test_.command);
        }
        if (rows_[row_].answers.empty()) continue;
        state_ = State::WriteRow;
        // A pause goes before any row but rows_[0], also when rows_[0] was skipped; continue
        // re-enters the switch in the new state.
        if (row_ > 0) return DialogueStep::Pause(kPauseBetweenRowsMs);
        continue;
      case State::WriteRow:
        state_ = State::WaitRow;
        return DialogueStep::Write(rows_[row_].command);
      case State::WaitRow:
        state_ = State::RowAnswered;
        return DialogueStep::Wait(rows_[row_].answers, kRowTimeoutMs);
      case State::RowAnswered:
        // A non-negative outcome is a matched answer; the OK that follows is waited for, but
        // OkAfterRow accepts whatever that wait returns.
        if (last >= 0) {
          state_ = State::OkAfterRow;
          return DialogueStep::Wait({"OK\r\n"}, kOkTimeoutMs);
        }
        // Without test answers the first miss refuses: with rows 1 and 3 configured, a wrong
        // answer to row 1 means row 3 is never sent.
        if (!haveTest) return Refuse(refusal_);
        state_ = State::SeekRow;
        continue;
      case State::OkAfterRow:
        state_ = State::Over;
        result_ = 1;
        return DialogueStep::Done(1);
      case State::WaitTest:
        state_ = State::TestAnswered;
        return DialogueStep::Wait(test_.answers, kRowTimeoutMs);
      case State::TestAnswered:
        if (last < 0) return Refuse(refusal_ + " ");
        state_ = State::OkAfterTest;
        return DialogueStep::Wait({"OK\r\n"}, kOkTimeoutMs);
      // A test answer marks a known wrong modem: the user information message is logged, then
      // shown in a box, and the result is 0, even while probing.
      case State::OkAfterTest:
        state_ = State::InfoBox;
        return DialogueStep::Log(userInfo_);
      case State::InfoBox:
        state_ = State::Over;
        result_ = 0;
        return DialogueStep::Box(userInfo_, "Invalid Modem");
      case State::Refused:
        state_ = State::Over;
        return DialogueStep::Box(refusal_, "Invalid Modem");
      case State::Over:
        return DialogueStep::Done(result_);
    }
  }
}

ModemValidator::ModemValidator(EngineContext& ctx, SerialLink& link) : ctx_(ctx), link_(link) {}

int ModemValidator::ValidateModem() {
  ValidationDialogue dialogue(ctx_.doc, link_.m_bProbing != 0);
  const int result = RunDialogue(link_, ctx_.ui, dialogue);
  if (dialogue.Unchecked()) m_bModemUnchecked = 1;
  return result;
}

}  // namespace zefra
