#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/PortHandle.h"
#include "serial/ModemResponse.h"
#include "serial/PortDialogue.h"
#include "serial/PortWaitSet.h"

namespace zefra {

class Clock;
class FrontEnd;

// Runs the dialogues of many ports side by side in the engine's one thread: every turn
// advances each dialogue as far as it can go without waiting, dispatches the front end's
// events and tests the abort flag, then sleeps in one wait over the descriptors of all the
// ports that wait for an answer, bounded by the nearest deadline.
//
// Each port sees what the link would give it alone, with the probing write budget (2 ms a
// byte, no last attempt): the same bytes, pauses and time-outs. Two things differ on purpose:
// a port's answer wait ends at its deadline even while bytes keep coming (a flooding port
// must not hold the others), and Log and Box steps are kept, not shown, so that the caller
// can tell them in the ports' order. With the abort flag raised, writes count as done, waits
// fail and pauses end at once, as on the link, so every dialogue unwinds in one turn.
class DialogueRunner {
 public:
  DialogueRunner(FrontEnd& ui, Clock& clock, const int& abortFlag);
  ~DialogueRunner();
  DialogueRunner(const DialogueRunner&) = delete;
  DialogueRunner& operator=(const DialogueRunner&) = delete;

  // Adds a dialogue on an open port (or none: a dialogue of pauses). The dialogue must
  // outlive Run. The port stays open unless the dialogue closes it. Returns its index.
  size_t Add(PortHandle port, PortDialogue& dialogue);

  // A second reason to unwind every dialogue as on an abort, asked on every turn (the person
  // stopped the work without aborting the run).
  void StopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }

  // What a dialogue left for the person (its Log and Box steps, in order) and its result.
  struct Finished {
    size_t index;
    int result;
    const std::vector<DialogueStep>& told;
    const std::string& heard;  // the end of what the port said during its last wait
  };
  // Runs every dialogue to its end. `finished` is called once for each, in the order they
  // were added, as soon as it and all before it have ended.
  void Run(const std::function<void(const Finished&)>& finished);

  // Shows what a dialogue kept, as the link's driver would have shown it.
  static void Tell(FrontEnd& ui, const std::vector<DialogueStep>& told);

 private:
  struct Session;
  // Advances one dialogue until it must wait; returns the milliseconds until it needs its
  // next turn.
  uint32_t Advance(Session& s);
  // Starts s.step; true when it ended at once (s.outcome holds its outcome).
  bool Begin(Session& s);
  // One turn of a write, wait or pause; true when it ended.
  bool Turn(Session& s, uint32_t& dueMs);
  void StopWaiting(Session& s);
  void ClosePort(Session& s);

  FrontEnd& ui_;
  Clock& clock_;
  bool Stopping() const { return abort_ || (stop_ && stop_()); }

  const int& abort_;
  std::function<bool()> stop_;
  PortWaitSet waitSet_;
  std::vector<Session> sessions_;
};

}  // namespace zefra
