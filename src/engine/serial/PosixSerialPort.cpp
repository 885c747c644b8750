/*
 * Opens and drives serial ports on POSIX terminal devices, and explains opens that fail. When the
 * open fails, Open uses stat, the device's group and a scan of /proc for a holding process to
 * build an OpenResult through DescribeOpenError. When it succeeds, Open locks the device, saves
 * the terminal's settings, makes it raw and flushes it. ToTtySettings turns line configurations
 * into TtySettings, and FromTty turns them back. Reads never wait and writes wait only up to the
 * write time-out budget. Certain I/O errors mark the port lost; after that, reads and writes give
 * 0 and closing leaves the terminal settings untouched.
 */
#include "serial/PosixSerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>

namespace zefra {

namespace {

// udev gives a new node its group a moment after it appears.
constexpr long kJustAppearedSec = 3;

// Age is measured in whole seconds since the node's status change time: a node changed 2 s ago
// counts as just appeared. A negative age, from a clock set back, does not.
bool NodeJustAppeared(const struct stat& st) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const long age = static_cast<long>(now.tv_sec - st.st_ctim.tv_sec);
  return age >= 0 && age <= kJustAppearedSec;
}

std::string GroupName(gid_t gid) {
  // A gid with no group entry is shown as its number.
  if (const struct group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

}  // namespace

TtySettings ToTtySettings(const LineConfig& dcb) {
  TtySettings s;
  s.rate = dcb.BaudRate;
  // Data bits outside 5 to 8 fall back to 8.
  s.dataBits = dcb.ByteSize >= 5 && dcb.ByteSize <= 8 ? dcb.ByteSize : 8;
  static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  // Indexes the table by the Parity value, so the table's order has to follow LineConfig's values
  // from NoParity to SpaceParity. Values past SpaceParity give 'N'.
  s.parity = dcb.Parity <= LineConfig::SpaceParity ? kParity[dcb.Parity] : 'N';
  s.parityCheck = dcb.fParity != 0;
  // Any value other than OneStopBit gives 2 stop bits.
  s.stopBits = dcb.StopBits == LineConfig::OneStopBit ? 1 : 2;
  s.rtsCts = dcb.fOutxCtsFlow != 0;
  // No DSR pacing on this platform: XON/XOFF stands in for it.
  s.xonOut = dcb.fOutX || dcb.fOutxDsrFlow;
  s.xonIn = dcb.fInX != 0;
  // A zero character leaves the default that TtySettings already holds.
  if (dcb.XonChar) s.xonChar = dcb.XonChar;
  if (dcb.XoffChar) s.xoffChar = dcb.XoffChar;
  return s;
}

namespace {

LineConfig FromTty(const TtySettings& s) {
  LineConfig dcb;
  dcb.DCBlength = 28;
  dcb.fBinary = 1;
  dcb.BaudRate = s.rate;
  dcb.ByteSize = static_cast<uint8_t>(s.dataBits);
  switch (s.parity) {
    case 'O': dcb.Parity = LineConfig::OddParity; break;
    case 'E': dcb.Parity = LineConfig::EvenParity; break;
    case 'M': dcb.Parity = LineConfig::MarkParity; break;
    case 'S': dcb.Parity = LineConfig::SpaceParity; break;
    default: dcb.Parity = LineConfig::NoParity; break;
  }
  dcb.fParity = s.parityCheck ? 1 : 0;
  dcb.StopBits = s.stopBits == 2 ? LineConfig::TwoStopBits : LineConfig::OneStopBit;
  dcb.fOutxCtsFlow = s.rtsCts;
  dcb.fOutX = s.xonOut;
  dcb.fInX = s.xonIn;
  dcb.XonChar = s.xonChar;
  dcb.XoffChar = s.xoffChar;
  return dcb;
}

int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Uses the monotonic clock so that write deadlines are not moved by changes to the wall clock.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

OpenResult DescribeOpenError(const std::string& name, const std::string& device, int err,
                             const std::string& holder, bool justAppeared,
                             const std::string& groupName) {
  OpenResult r;  // the device names the port: it is what the person can look for
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      r.failure = OpenFailure::NotPresent;
      r.detail = device + ": " + std::strerror(err);
      break;
    case EBUSY:
    case EWOULDBLOCK:
      r.failure = OpenFailure::Locked;
      r.detail = device + ": in use by " + (holder.empty() ? "another program" : holder);
      // Text() writes "name (pid N)", so the space after the name keeps another program whose name
      // begins with "ModemManager" from matching.
      if (holder.rfind("ModemManager ", 0) == 0)
        r.remedy =
            "ModemManager probes newly plugged modems and holds them: stop it for the upgrade "
            "(sudo systemctl stop ModemManager), or keep it away from the modem with the udev "
            "tag ID_MM_DEVICE_IGNORE (Zefra installs such a rule for Korvo modems)";
      break;
    case EACCES:
    case EPERM:
      r.failure = OpenFailure::Locked;
      r.detail = device + ": Permission denied";
      // The group remedy is given only when Open found a group that may both read and write the
      // device.
      r.remedy = groupName.empty()
                     ? "the user needs read and write access to it (ask the administrator)"
                     : "using it needs membership of its group " + groupName +
                           " (sudo usermod -aG " + groupName + " $USER), then log in again";
      // Asks for a retry when udev may not yet have set the group of a freshly created node.
      r.retrySoon = justAppeared;
      break;
    case ENOTTY:
      r.failure = OpenFailure::Other;
      r.detail = device + ": not a serial device";
      break;
    case ENOMEM:
      r.failure = OpenFailure::NoMemory;
      r.detail = device + ": " + std::strerror(err);
      break;
    case EMFILE:
    case ENFILE:
      r.failure = OpenFailure::Other;
      r.detail = device + ": " + std::strerror(err);
      r.remedy = "this program may hold no more files open: raise its limit (ulimit -n)";
      r.outOfDescriptors = true;
      break;
    default:
      r.failure = OpenFailure::Other;
      r.detail = device + ": " + std::strerror(err);
      break;
  }
  return r;
}

namespace {

// The pseudo-terminal whose master the descriptor is, from its fdinfo; -1 for any other.
int MasterIndex(const std::string& pid, const char* fd, const char* link) {
  // Only a link to ptmx is a master; its fdinfo has a "tty-index:" key followed by the
  // pseudo-terminal's number.
  if (std::strcmp(link, "/dev/ptmx") != 0 && std::strcmp(link, "/dev/pts/ptmx") != 0) return -1;
  std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
  for (std::string key; info >> key;)
    if (key == "tty-index:") {
      int index = -1;
      info >> index;
      return index;
    }
  return -1;
}

}  // namespace

DeviceHolder FindDeviceHolderProcess(const std::string& device) {
  char real[PATH_MAX];
  // realpath resolves symlinks, so a path under /dev/serial and the /dev/tty node that descriptors
  // link to compare equal. If resolving fails, the result has pid 0, meaning no holder.
  if (!realpath(device.c_str(), real)) return {};
  const std::string target = real;
  // A process that holds the master of the same pseudo-terminal is its other end (the modem
  // simulator), not a program using the port.
  int ptyIndex = -1;
  // Skips the nine characters of "/dev/pts/": "/dev/pts/9" gives 9.
  if (target.rfind("/dev/pts/", 0) == 0) ptyIndex = std::atoi(target.c_str() + 9);
  const std::string self = std::to_string(getpid());
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return {};
  while (const dirent* e = readdir(proc.get())) {
    // Only all-digit entries of /proc are processes; this process is skipped so that its own
    // descriptors never count as a holder.
    if (!std::all_of(e->d_name, e->d_name + std::strlen(e->d_name),
                     [](char c) { return c >= '0' && c <= '9'; }) ||
        self == e->d_name)
      continue;
    const std::string fdDir = std::string("/proc/") + e->d_name + "/fd";
    std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir(fdDir.c_str()), closedir);
    if (!fds) continue;  // not ours to look at
    bool holds = false, otherEnd = false;
    while (const dirent* f = readdir(fds.get())) {
      char link[PATH_MAX];
      const std::string path = fdDir + "/" + f->d_name;
      // readlink does not add a terminating zero; reading one byte less than the buffer leaves
      // room for it.
      const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
      if (n <= 0) continue;
      link[n] = 0;
      if (target == link) holds = true;
      else if (ptyIndex >= 0 && MasterIndex(e->d_name, f->d_name, link) == ptyIndex) otherEnd = true;
    }
    // A process that also holds the master of the same pseudo-terminal is passed over, even though
    // it holds the device too.
    if (!holds || otherEnd) continue;
    DeviceHolder h;
    // Extraction reads only the first whitespace-separated word of comm; when nothing is read, the
    // name falls back to "process".
    std::ifstream(std::string("/proc/") + e->d_name + "/comm") >> h.name;
    if (h.name.empty()) h.name = "process";
    // The first matching process is returned, and the scan stops there.
    h.pid = std::atol(e->d_name);
    return h;
  }
  return {};
}

std::string FindDeviceHolder(const std::string& device) {
  const DeviceHolder h = FindDeviceHolderProcess(device);
  return h.pid ? h.Text() : std::string();
}

OpenResult PosixSerialPort::Open(const std::string& name, const std::string& device) {
  // O_NONBLOCK keeps the open from waiting on the line; O_NOCTTY keeps the device from becoming
  // this process's controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved before stat can overwrite it.
    const int err = errno;
    struct stat st {};
    const bool haveStat = ::stat(device.c_str(), &st) == 0;
    if (haveStat && !S_ISCHR(st.st_mode))  // a file: not worth a permission remedy
      return DescribeOpenError(name, device, ENOTTY, "", false, "");
    // Membership of the group helps only where the group may read and write.
    const bool groupMay = haveStat && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    return DescribeOpenError(name, device, err, err == EBUSY ? FindDeviceHolder(device) : "",
                             haveStat && NodeJustAppeared(st),
                             groupMay ? GroupName(st.st_gid) : "");
  }
  // Looks up the holder while the descriptor is still open, then closes it, so no failed step
  // leaks the descriptor.
  auto fail = [&](int err) {
    const std::string holder =
        err == EBUSY || err == EWOULDBLOCK ? FindDeviceHolder(device) : std::string();
    ::close(fd);
    return DescribeOpenError(name, device, err, holder, false, "");
  };
  if (!isatty(fd)) return fail(ENOTTY);
  // The lock keeps out every other program that locks (and this one); TIOCEXCL keeps out the
  // rest, except the superuser.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  if (ioctl(fd, TIOCEXCL) != 0) return fail(errno);
  // From this point the port object owns fd, and its destructor closes it.
  std::shared_ptr<PosixSerialPort> port(new PosixSerialPort(name, device, fd));
  // The settings are saved before MakeTtyRaw changes them, so CloseHandle can put back what the
  // terminal had before.
  SaveTty(fd, port->saved_);
  MakeTtyRaw(fd);
  // Bytes that came before this open are no answer to anything we will send.
  ioctl(fd, TCFLSH, 2);
  OpenResult r;
  r.port = port;
  return r;
}

PosixSerialPort::PosixSerialPort(std::string name, std::string device, int fd)
    : name_(std::move(name)), device_(std::move(device)), fd_(fd) {}

PosixSerialPort::~PosixSerialPort() {
  // Only closes when CloseHandle has not already run.
  if (fd_ >= 0) CloseHandle();
}

bool PosixSerialPort::SetupComm(uint32_t, uint32_t) {
  // The kernel's buffers are of fixed size (at least 4096 bytes each way).
  return fd_ >= 0;
}

bool PosixSerialPort::SetCommState(const LineConfig& dcb) {
  // A rate of 0 is refused before the terminal is touched.
  if (fd_ < 0 || dcb.BaudRate == 0) return false;
  if (!ApplyTtySettings(fd_, ToTtySettings(dcb))) return false;
  int lines = 0;
  if (dcb.fDtrControl == LineConfig::DtrControlEnable) lines |= TIOCM_DTR;
  // When CTS flow is on, RTS is left to the RTS/CTS handshake.
  if (dcb.fRtsControl == LineConfig::RtsControlEnable && !dcb.fOutxCtsFlow) lines |= TIOCM_RTS;
  if (lines) ioctl(fd_, TIOCMBIS, &lines);  // a pseudo-terminal has no lines: fine
  // ConfigNote returns this text; a configuration without DSR flow clears it.
  note_ = dcb.fOutxDsrFlow ? name_ +
                                 ": output pacing by DSR is not available here; XON/XOFF "
                                 "paces the output instead"
                           : std::string();
  // GetCommState returns this configuration exactly as it was given, not as read back from the
  // terminal.
  state_ = dcb;
  haveState_ = true;
  return true;
}

bool PosixSerialPort::GetCommState(LineConfig& dcb) {
  if (fd_ < 0) return false;
  if (haveState_) {
    dcb = state_;
    return true;
  }
  TtySettings s;
  // Before any SetCommState, the configuration is read from the terminal and converted back.
  if (!ReadTtySettings(fd_, s)) return false;
  dcb = FromTty(s);
  return true;
}

bool PosixSerialPort::SetCommTimeouts(const CommTimeouts& timeouts) {
  if (fd_ < 0) return false;
  // Reads never wait here (the link asks for MAXDWORD, 0, 0); the write budget is kept.
  timeouts_ = timeouts;
  return true;
}

uint32_t PosixSerialPort::WriteFile(const char* data, uint32_t cb) {
  if (fd_ < 0 || lost_) return 0;
  // Budget in milliseconds: with multiplier 10, constant 100 and cb 50, it is 10*50+100 = 600. It
  // is capped at INT_MAX so the poll time-out fits in an int.
  const uint64_t budget = static_cast<uint64_t>(timeouts_.WriteTotalTimeoutMultiplier) * cb +
                          timeouts_.WriteTotalTimeoutConstant;
  const int64_t deadline = NowMs() + static_cast<int64_t>(std::min<uint64_t>(budget, INT_MAX));
  uint32_t done = 0;
  // The refusal is cleared on each call and set again only when the deadline passes or poll times
  // out.
  lastWriteRefused_ = false;
  while (done < cb) {
    const ssize_t n = ::write(fd_, data + done, cb - done);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Any error other than EAGAIN ends the write; NoteLost marks the port lost only for errors
    // that mean the device is gone.
    if (n < 0 && errno != EAGAIN) {
      NoteLost(errno);
      break;
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      lastWriteRefused_ = true;
      break;
    }
    struct pollfd p {fd_, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0 && errno != EINTR) {
      lastWriteRefused_ = true;
      break;
    }
    // A hangup or error on the descriptor while waiting counts as the device being lost.
    if (p.revents & (POLLHUP | POLLERR)) {
      NoteLost(EIO);
      break;
    }
  }
  // May be fewer than cb when the deadline passed or the device was lost.
  return done;
}

uint32_t PosixSerialPort::ReadFile(char* buf, uint32_t cb) {
  if (fd_ < 0 || lost_ || cb == 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf, cb);
    if (n > 0) return static_cast<uint32_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // With nothing waiting, the read returns 0 at once instead of waiting.
    if (n < 0 && errno == EAGAIN) return 0;
    if (n < 0) {
      NoteLost(errno);
      return 0;
    }
    // 0 from a raw terminal with VMIN 0: nothing waits, or the line hung up.
    struct pollfd p {fd_, POLLIN, 0};
    // A poll that does not wait tells a hangup apart from an empty input queue.
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) NoteLost(EIO);
    return 0;
  }
}

void PosixSerialPort::NoteLost(int err) {
  // Only these errors mean the device is gone; any other error leaves the port usable.
  if (err == EIO || err == ENXIO || err == ENODEV || err == EBADF) lost_ = true;
}

uint32_t PosixSerialPort::LineErrorsSinceLastTime() {
  // A device without counters (pseudo-terminal, USB) never gets them; asking again on every
  // call of a transfer costs a system call a line.
  if (noCounts_) return 0;
  struct serial_icounter_struct ic {};
  if (ioctl(fd_, TIOCGICOUNT, &ic) != 0) {
    if (errno == ENOTTY || errno == EINVAL) noCounts_ = true;
    return 0;
  }
  uint32_t mask = 0;
  // The first successful call only records a baseline and returns 0, so errors before it are not
  // reported.
  if (haveCounts_) {
    // Any change in a counter sets its bit once, however many errors were added.
    if (ic.frame != counts_.frame) mask |= CommError::Frame;
    if (ic.parity != counts_.parity) mask |= CommError::RxParity;
    if (ic.overrun != counts_.overrun) mask |= CommError::Overrun;
    if (ic.buf_overrun != counts_.bufOverrun) mask |= CommError::RxOver;
    if (ic.brk != counts_.brk) mask |= CommError::Break;
  }
  counts_ = Counts{ic.frame, ic.parity, ic.overrun, ic.buf_overrun, ic.brk};
  haveCounts_ = true;
  return mask;
}

bool PosixSerialPort::PurgeOutput() {
  if (fd_ < 0) return false;
  if (::tcflush(fd_, TCOFLUSH) != 0) return false;
  lastWriteRefused_ = false;  // the queue has room again
  return true;
}

uint32_t PosixSerialPort::ClearCommError() {
  if (fd_ < 0) return 0;
  uint32_t mask = LineErrorsSinceLastTime();
  // TxFull stays reported until a poll that does not wait shows room in the output queue.
  if (lastWriteRefused_) {
    // Still full unless the kernel now has room again.
    struct pollfd p {fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT)) lastWriteRefused_ = false;
    else mask |= CommError::TxFull;
  }
  return mask;
}

bool PosixSerialPort::CloseHandle() {
  if (fd_ < 0) return false;
  // A lost device is not restored, because its terminal is no longer there.
  if (!lost_) RestoreTty(fd_, saved_);
  ioctl(fd_, TIOCNXCL);  // the device may outlive us (a pseudo-terminal kept by its master)
  const int rc = ::close(fd_);
  fd_ = -1;
  // fd_ is already -1, so a second CloseHandle returns false. A close interrupted by a signal
  // still counts as a success.
  return rc == 0 || errno == EINTR;
}

}  // namespace zefra
