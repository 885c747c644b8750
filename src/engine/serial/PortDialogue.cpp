/*
 * Builds dialogue steps through named constructors, and drives a dialogue one step at a time on
 * the link's open port. Each step's outcome is fed back into the dialogue's next Next call until a
 * Done step returns the dialogue's result.
 */
#include "serial/PortDialogue.h"

#include <utility>

#include "core/FrontEnd.h"
#include "serial/ModemResponse.h"
#include "serial/SerialLink.h"

namespace zefra {

namespace {
// Sets only the kind; text, answers, ms and result keep their defaults until the named constructor
// fills the field it needs.
DialogueStep Make(DialogueStep::Kind kind) {
  DialogueStep s;
  s.kind = kind;
  return s;
}
}  // namespace

DialogueStep DialogueStep::Write(std::string bytes) {
  DialogueStep s = Make(Kind::Write);
  s.text = std::move(bytes);
  return s;
}

DialogueStep DialogueStep::Wait(std::vector<std::string> answers, double ms) {
  DialogueStep s = Make(Kind::Wait);
  s.answers = std::move(answers);
  s.ms = ms;
  return s;
}

DialogueStep DialogueStep::Pause(double ms) {
  DialogueStep s = Make(Kind::Pause);
  s.ms = ms;
  return s;
}

DialogueStep DialogueStep::Close() { return Make(Kind::Close); }

DialogueStep DialogueStep::Log(std::string line) {
  DialogueStep s = Make(Kind::Log);
  s.text = std::move(line);
  return s;
}

DialogueStep DialogueStep::Box(std::string text, std::string caption) {
  DialogueStep s = Make(Kind::Box);
  s.text = std::move(text);
  s.caption = std::move(caption);
  return s;
}

DialogueStep DialogueStep::Done(int result) {
  DialogueStep s = Make(Kind::Done);
  s.result = result;
  return s;
}

int RunDialogue(SerialLink& link, FrontEnd& ui, PortDialogue& dialogue) {
  int outcome = 0;
  for (;;) {
    DialogueStep step = dialogue.Next(outcome);
    // Reset here so that steps without an outcome (pause, close, log, box) pass 0 to Next.
    outcome = 0;
    switch (step.kind) {
      case DialogueStep::Kind::Write:
        outcome = link.WriteToModem(step.text) ? 1 : 0;
        break;
      case DialogueStep::Kind::Wait: {
        std::vector<ModemResponse> expected;
        // Each ModemResponse points into a string of step.answers, which stays alive until
        // WaitForResponse returns.
        for (const auto& a : step.answers) expected.emplace_back(a);
        outcome = link.WaitForResponse(expected, step.ms);
        break;
      }
      case DialogueStep::Kind::Pause:
        // The fraction of ms is dropped, so 2.9 becomes 2.
        link.DelayWithMessages(static_cast<uint32_t>(step.ms));
        break;
      case DialogueStep::Kind::Close:
        link.CloseModemPort();
        break;
      case DialogueStep::Kind::Log:
        ui.AppendLogLine(step.text);
        break;
      case DialogueStep::Kind::Box:
        ui.MessageBox(step.text, step.caption, MsgButtons::Ok, MsgIcon::None);
        break;
      case DialogueStep::Kind::Done:
        // The only way out of the loop; a dialogue that never returns Done never ends.
        return step.result;
    }
  }
}

}  // namespace zefra
