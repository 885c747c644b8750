#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "ConsoleWait.h"

namespace zefra::cli {

void WaitForInterruptOrPort(int interrupt, int port, uint64_t timeoutUs) {
  struct pollfd fds[2];
  nfds_t n = 0;
  if (interrupt >= 0) fds[n++] = {interrupt, POLLIN, 0};
  if (port >= 0) fds[n++] = {port, POLLIN, 0};
  struct timespec left {};
  left.tv_sec = static_cast<time_t>(timeoutUs / 1000000u);
  left.tv_nsec = static_cast<long>(timeoutUs % 1000000u) * 1000;
  ::ppoll(fds, n, &left, nullptr);
}

int ReadInputByte(int interrupt, char& c) {
  // The terminal and the Ctrl-C pipe together: a Ctrl-C that came after the question was
  // printed but before the read began would otherwise leave the read waiting for ever.
  for (;;) {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {interrupt, POLLIN, 0}};
    const nfds_t n = interrupt >= 0 ? 2 : 1;
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (n == 2 && (fds[1].revents & POLLIN)) return -1;
    if (fds[0].revents == 0) continue;
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? 1 : 0;
  }
}

}  // namespace zefra::cli
