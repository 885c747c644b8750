#pragma once
#include <cstdint>
#include <string>

#include "ModemOptions.h"

namespace zefra::sim {

// What a dialogue can do with the line of its simulated modem. Every call is made on the
// modem's own thread, from inside a ModemDialogue callback.
class ModemLine {
 public:
  virtual ~ModemLine() = default;
  // Sends bytes to the host now (after the modem's answer delay when delayed is true).
  virtual void Send(const std::string& bytes, bool delayed = true) = 0;
  // Sends bytes to the host ms milliseconds from now.
  virtual void SendAfter(uint32_t ms, const std::string& bytes) = 0;
  // Sends "\r\n" + text + "\r\n", as a modem answers in verbose mode.
  void Answer(const std::string& text) { Send("\r\n" + text + "\r\n"); }
  // From now on every byte goes to OnData, unechoed and unparsed (download mode)...
  virtual void TakeLine() = 0;
  // ...until the dialogue gives the line back to the command interpreter.
  virtual void ReleaseLine() = 0;
  virtual bool LineTaken() const = 0;
  // Calls OnTimer(id) ms milliseconds from now.
  virtual void SetTimer(uint32_t ms, int id) = 0;
  // The rate the host set on its side of the line, in bit/s.
  virtual uint32_t HostRate() const = 0;
  virtual void HangUp() = 0;
  // The dialogue is over (the program ends when every modem's dialogue is over).
  virtual void Finish(bool ok) = 0;
  virtual const ModemOptions& Options() const = 0;
  // A fact for the observer (tests, the program's report): "image" -> path, ...
  virtual void Note(const std::string& key, const std::string& value) = 0;
};

// A family's download dialogue, layered on the modem's AT command mode. The simulator offers
// every command line to the dialogue first; what it does not take gets the plain modem's
// answer (OK, identification, echo and the faults stay the simulator's).
class ModemDialogue {
 public:
  virtual ~ModemDialogue() = default;
  // A command line arrived in command mode: lower-cased, without its carriage return
  // ("at%rom"), and as received (`raw`). True when the dialogue answered it.
  virtual bool OnCommand(ModemLine& line, const std::string& command, const std::string& raw) {
    return false;
  }
  // Bytes that arrived while the dialogue holds the line.
  virtual void OnData(ModemLine& line, const std::string& bytes) {}
  virtual void OnTimer(ModemLine& line, int id) {}
};

}  // namespace zefra::sim
