/*
 * Ignores SIGHUP and SIGPIPE while the object lives, then restores the earlier handlers only where
 * installing the new ones succeeded.
 */
#include "HangupShield.h"

namespace zefra::cli {

HangupShield::HangupShield() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  hup_ = ::sigaction(SIGHUP, &ignore, &previousHup_) == 0;
  pipe_ = ::sigaction(SIGPIPE, &ignore, &previousPipe_) == 0;
}

HangupShield::~HangupShield() {
  if (hup_) ::sigaction(SIGHUP, &previousHup_, nullptr);
  if (pipe_) ::sigaction(SIGPIPE, &previousPipe_, nullptr);
}

}  // namespace zefra::cli
