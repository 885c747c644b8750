#pragma once
#ifndef _WIN32
#include <csignal>
#endif

namespace zefra::cli {

// While an object lives, a terminal or a reader that goes away no longer ends the program:
// SIGHUP (the ssh session dropped) and SIGPIPE (`| head` has read enough) are ignored, so the
// output that can no longer be written fails and is dropped while the upgrade goes on. The
// results log, the trace and the run report keep everything. Windows has neither signal.
class HangupShield {
 public:
  HangupShield();
  ~HangupShield();
  HangupShield(const HangupShield&) = delete;
  HangupShield& operator=(const HangupShield&) = delete;

 private:
#ifndef _WIN32
  struct sigaction previousHup_ {};
  struct sigaction previousPipe_ {};
  bool hup_ = false, pipe_ = false;
#endif
};

}  // namespace zefra::cli
