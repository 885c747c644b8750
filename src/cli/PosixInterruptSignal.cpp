/*
 * Turns SIGINT and SIGTERM into bytes in a non-blocking pipe. The handler writes the signal
 * number; Take drains the pipe and notes whether SIGTERM came. The destructor restores the earlier
 * handlers and clears the global before closing the pipe.
 */
#include "InterruptSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zefra::cli {
namespace {

// The handler reads the write end from here. A value of -1 makes it write nothing.
volatile sig_atomic_t g_writeEnd = -1;

// Calls only write and restores errno, so the code it interrupts sees no change.
void OnInterrupt(int signal) {
  const int saved = errno;
  if (g_writeEnd >= 0) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = ::write(g_writeEnd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

InterruptSignal::InterruptSignal() {
  if (::pipe(pipe_) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // Non-blocking, so a full pipe never stalls the handler, and Take's read loop ends once the pipe
  // is empty.
  for (int fd : pipe_) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  g_writeEnd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking call returns at once
  installed_ = ::sigaction(SIGINT, &action, &previous_) == 0;
  termInstalled_ = ::sigaction(SIGTERM, &action, &previousTerm_) == 0;
}

InterruptSignal::~InterruptSignal() {
  if (installed_) ::sigaction(SIGINT, &previous_, nullptr);
  if (termInstalled_) ::sigaction(SIGTERM, &previousTerm_, nullptr);
  g_writeEnd = -1;
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

int InterruptSignal::Descriptor() const { return pipe_[0]; }

bool InterruptSignal::Take() {
  if (pipe_[0] < 0) return false;
  char buffer[64];
  bool any = false;
  ssize_t n;
  while ((n = ::read(pipe_[0], buffer, sizeof buffer)) > 0) {
    any = true;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == SIGTERM) terminated_ = true;
  }
  return any;
}

}  // namespace zefra::cli
