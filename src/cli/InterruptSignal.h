#pragma once
#include <csignal>

namespace zefra::cli {

// Ctrl-C (SIGINT) turned into an event a poll() can wait for: while an object lives, the
// signal no longer ends the program but makes Descriptor() readable until Take() is called.
// One object at a time.
class InterruptSignal {
 public:
  InterruptSignal();
  ~InterruptSignal();
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;

  // Readable while an interrupt waits to be taken; -1 when the pipe could not be made.
  int Descriptor() const { return pipe_[0]; }
  // True (once per burst of signals) when Ctrl-C was pressed since the last call.
  bool Take();

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_ {};
  bool installed_ = false;
};

}  // namespace zefra::cli
