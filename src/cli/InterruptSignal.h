#pragma once
#ifndef _WIN32
#include <csignal>
#endif

namespace zefra::cli {

// Ctrl-C turned into an event a wait can include: while an object lives, Ctrl-C no longer ends
// the program but makes Descriptor() ready until Take() is called. On Linux SIGINT writes to a
// pipe (Descriptor: its read end, for poll()), and so does SIGTERM, the stop request of service
// managers, which Terminated() then tells apart; on Windows the console's control handler sets
// an event (Descriptor: the event handle's 32-bit value). One object at a time.
class InterruptSignal {
 public:
  InterruptSignal();
  ~InterruptSignal();
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;

  // Ready while an interrupt waits to be taken; -1 when none could be made.
  int Descriptor() const;
  // True (once per burst of interrupts) when Ctrl-C was pressed since the last call.
  bool Take();
  // A stop request (SIGTERM) was among the interrupts taken so far.
  bool Terminated() const { return terminated_; }

 private:
#ifdef _WIN32
  void* event_ = nullptr;
#else
  int pipe_[2] = {-1, -1};
  struct sigaction previous_ {};
  struct sigaction previousTerm_ {};
  bool termInstalled_ = false;
#endif
  bool terminated_ = false;
  bool installed_ = false;
};

}  // namespace zefra::cli
