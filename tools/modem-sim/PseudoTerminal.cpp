// termios2 (any rate, read from the master side) clashes with <termios.h>: this file uses
// only the former.
#include "PseudoTerminal.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zefra::sim {

namespace {

// Turns off input translation (a carriage return stays a carriage return), flow control, output
// processing, echo, line editing and signals; VMIN and VTIME of 0 make reads return at once with
// whatever is there.
bool MakeRaw(int fd) {
  termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace

bool PseudoTerminal::Open(std::string& error) {
  // Non-blocking, so a read or write on the master never holds up the modem's thread.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    Close();
    return false;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    Close();
    return false;
  }
  path_ = name;
  // The held slave keeps the master from seeing a hang-up when the host closes the device, and it
  // is what TryLock locks.
  heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (heldSlave_ < 0 || !MakeRaw(heldSlave_)) {
    error = "cannot set up " + path_ + ": " + std::strerror(errno);
    Close();
    return false;
  }
  return true;
}

void PseudoTerminal::Close() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  if (master_ >= 0) ::close(master_);
  // Reset to -1 so a second Close, such as the destructor after a failed Open, closes nothing.
  heldSlave_ = master_ = -1;
}

bool PseudoTerminal::TryLock() {
  // This flock is taken on the held slave's own open file, so it fails while the host's open holds
  // the lock.
  return heldSlave_ >= 0 && flock(heldSlave_, LOCK_EX | LOCK_NB) == 0;
}

uint32_t PseudoTerminal::HostRate() const {
  termios2 t;
  // On the master side these requests act on the slave's settings.
  if (master_ < 0 || ioctl(master_, TCGETS2, &t) != 0) return 0;
  // termios2 keeps the rate as a number in c_ospeed, so any rate the host set is read back as it
  // is.
  return t.c_ospeed;
}

}  // namespace zefra::sim
