/*
 * Drives one port through probing as a state machine: reset the modem and look for OK, hand the
 * port to a quiet ValidationDialogue, then close it and pause.
 */
#include "discovery/ProbeDialogue.h"

namespace zefra {

namespace {
constexpr double kAnswerTimeoutMs = 1000;
constexpr double kPauseAfterRefusalMs = 300;
constexpr double kPauseAfterPortMs = 200;
}  // namespace

ProbeDialogue::ProbeDialogue(const CZefraDoc& doc, Start start)
    : validation_(doc, true),
      state_(start == Start::Refused ? State::Closed : State::FirstCommand),
      refused_(start == Start::Refused) {}

DialogueStep ProbeDialogue::Finish() {
  state_ = State::Closed;
  return DialogueStep::Close();
}

DialogueStep ProbeDialogue::Next(int last) {
  switch (state_) {
    case State::FirstCommand:
      state_ = State::FirstAnswer;
      return DialogueStep::Write("at&f\r\n");
    case State::FirstAnswer:
      if (last == 0) return Finish();  // nothing listens on this port
      state_ = State::SecondCommand;
      return DialogueStep::Wait({"OK\r\n"}, kAnswerTimeoutMs);
    // Outcome 0 is the OK: "ats0=0" is sent only when "at&f" drew none, and Next(0) starts
    // validation at once.
    case State::SecondCommand:
      if (last == 0) {
        answered_ = true;
        state_ = State::Validating;
        return Next(0);
      }
      state_ = State::SecondAnswer;
      return DialogueStep::Write("ats0=0\r\n");
    case State::SecondAnswer:
      state_ = State::Validating;
      return DialogueStep::Wait({"OK\r\n"}, kAnswerTimeoutMs);
    case State::Validating: {
      // No OK to either command means the port holds no modem.
      if (!answered_ && last != 0) return Finish();
      answered_ = true;
      DialogueStep step = validation_.Next(last);
      if (step.kind != DialogueStep::Kind::Done) return step;
      // A refused modem still counts as answered and is labelled "Unknown Modem" by the prober.
      identified_ = step.result != 0 && !validation_.Unchecked();
      return Finish();
    }
    case State::Closed:
      state_ = State::Over;
      return DialogueStep::Pause(refused_ ? kPauseAfterRefusalMs : kPauseAfterPortMs);
    case State::Over:
      break;
  }
  // Done(1) for any port that said OK, whether or not it was identified.
  return DialogueStep::Done(answered_ ? 1 : 0);
}

}  // namespace zefra
