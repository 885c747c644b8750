#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zefra::sim {

class ModemDialogue;

// Faults a simulated modem can be told to show.
struct ModemFaults {
  bool silent = false;           // reads everything, answers nothing
  bool secondProbeOnly = false;  // "at&f" gets no answer; "ats0=0" and the rest do
  std::set<std::string> ignore;  // commands (lower case, no line end) that get no answer
  // Stop reading the line for stallMs after the command stallOn (from the start when
  // stallOn is empty), so that the host's writes meet a full queue.
  std::string stallOn;
  uint32_t stallMs = 0;
  // Hang up (the device goes away) hangUpDelayMs after the command hangUpOn (after the
  // start when hangUpOn is empty).
  bool hangUp = false;
  std::string hangUpOn;
  uint32_t hangUpDelayMs = 0;
  // Take the device's lock lockDelayMs after the command lockOn (after the start when lockOn
  // is empty), as another program would: the host's next open finds the port locked. An
  // open the host holds meanwhile keeps the port; the lock is taken once the host lets go.
  bool lock = false;
  std::string lockOn;
  uint32_t lockDelayMs = 0;
  // Send a stray "OK", unasked, strayDelayMs after the command strayOn (after the start when
  // strayOn is empty): an answer that is no answer to the host's next command.
  bool stray = false;
  std::string strayOn;
  uint32_t strayDelayMs = 0;
  // Answer the identification commands only this long after they came (a modem slow to
  // identify itself); 0: at once.
  uint32_t identifyDelayMs = 0;
};

// How one simulated modem behaves.
struct ModemOptions {
  bool echo = false;            // echo command characters (as after ATE1)
  std::set<uint32_t> rates;     // answer only while the host's line runs at one of these
  // Identification answers: command (lower case, no line end, e.g. "ati3") -> answer text.
  std::vector<std::pair<std::string, std::string>> identity;
  std::string unknownAnswer = "OK";  // answer to commands it has no answer for ("OK"/"ERROR")
  uint32_t answerDelayMs = 0;        // pause before every answer
  // Reads the line no faster than the host's rate carries it (10 bits a byte), so that the
  // pseudo-terminal's buffer plays the port's transmit queue, as on a real line.
  bool paced = false;
  std::string family;                // a family's download dialogue (see Dialogues.h)
  std::map<std::string, std::string> settings;  // options of that dialogue ("--set k=v")
  // Overrides `family`: builds the dialogue for this modem (in-process use, tests).
  std::function<std::unique_ptr<ModemDialogue>()> dialogue;
  ModemFaults faults;
  int comNumber = 0;  // the COMn it is announced as (0: the next free)
};

}  // namespace zefra::sim
