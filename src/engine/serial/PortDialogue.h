#pragma once
#include <string>
#include <vector>

namespace zefra {

class SerialLink;
class FrontEnd;

// One thing a port's dialogue asks its driver to do next.
struct DialogueStep {
  enum class Kind {
    Write,  // send `text`; outcome 1 when every byte went out, else 0
    Wait,   // wait up to `ms` for any of `answers`; outcome the index seen, or -1
    Pause,  // let `ms` pass
    Close,  // close the port (a dialogue that ends with its own pause)
    Log,    // a results-log line `text`
    Box,    // a message box `text` with `caption` (no icon, OK)
    Done,   // the dialogue is over; its result is `result`
  };
  Kind kind = Kind::Done;
  std::string text;
  std::string caption;
  std::vector<std::string> answers;
  double ms = 0;
  int result = 0;

  static DialogueStep Write(std::string bytes);
  static DialogueStep Wait(std::vector<std::string> answers, double ms);
  static DialogueStep Pause(double ms);
  static DialogueStep Close();
  static DialogueStep Log(std::string line);
  static DialogueStep Box(std::string text, std::string caption);
  static DialogueStep Done(int result);
};

// A modem dialogue written as steps, so that one driver can run it on the link's port (one
// step after the other) and another can run many ports' dialogues side by side in one loop.
class PortDialogue {
 public:
  virtual ~PortDialogue() = default;
  // The step after the last one, given its outcome (0 on the first call and after steps that
  // have none). Called again only until it returns Done.
  virtual DialogueStep Next(int lastOutcome) = 0;
};

// Runs the dialogue on the link's open port with the link's own operations; returns its
// result. A Close step closes the link's port.
int RunDialogue(SerialLink& link, FrontEnd& ui, PortDialogue& dialogue);

}  // namespace zefra
