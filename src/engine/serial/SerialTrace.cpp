#include "serial/SerialTrace.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/Platform.h"

namespace zefra {

namespace {

std::string ProgramName() {
#ifdef _WIN32
  const std::string name = platform::Utf8FromPath(platform::PathFromUtf8(platform::RunningProgramPath()).stem());
  return name.empty() ? "zefra" : name;
#else
  char name[64] = {};
  const int fd = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "zefra";
  const ssize_t n = ::read(fd, name, sizeof name - 1);
  ::close(fd);
  std::string s(name, n > 0 ? static_cast<size_t>(n) : 0);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "zefra" : s;
#endif
}

// Opens (or creates) the file without emptying it: it may be another run's trace.
int OpenTraceFile(const std::string& path) {
#ifdef _WIN32
  return ::_wopen(platform::WideFromUtf8(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
#else
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
#endif
}

int CutFile(int fd, uint64_t length) {
#ifdef _WIN32
  return ::_chsize_s(fd, static_cast<__int64>(length)) == 0 ? 0 : -1;
#else
  return ::ftruncate(fd, static_cast<off_t>(length));
#endif
}

bool IsRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == S_IFREG;
}

constexpr char kHeadStart[] = "# Zefra serial trace of ";

// "zefra-cli (pid 4242)" from the first line of a trace, "" when it is not one (yet).
std::string WriterNamedInHead(int fd) {
  char head[256] = {};
  ssize_t n = 0;
#ifdef _WIN32
  if (::_lseeki64(fd, 0, SEEK_SET) == 0) n = ::_read(fd, head, sizeof head - 1);
#else
  n = ::pread(fd, head, sizeof head - 1, 0);
#endif
  const std::string line(head, n > 0 ? static_cast<size_t>(n) : 0);
  const size_t start = sizeof kHeadStart - 1;
  if (line.compare(0, start, kHeadStart) != 0) return "";
  const size_t pid = line.find(" (pid ", start), end = line.find(')', pid);
  if (pid == std::string::npos || end == std::string::npos || line.find('\n') < end) return "";
  return line.substr(start, end + 1 - start);
}

// The writer of the trace that holds the lock on fd: its head names it a moment after the
// lock was taken.
std::string LockHolder(int fd) {
  for (int tries = 0; tries < 20; ++tries) {
    const std::string writer = WriterNamedInHead(fd);
    if (!writer.empty()) return writer;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "another process";
}

// write() until all is out.
void WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

constexpr size_t kMapStep = size_t(1) << 20;

// The largest file this process may write (RLIMIT_FSIZE); writing past it raises SIGXFSZ.
size_t FileSizeLimit() {
#ifdef _WIN32
  return SIZE_MAX;  // no per-process file-size limit there
#else
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return SIZE_MAX;
  return static_cast<size_t>(limit.rlim_cur);
#endif
}

// One write at offset; the file position is this writer's alone.
ssize_t WriteAt(int fd, const char* data, size_t n, uint64_t offset) {
#ifdef _WIN32
  if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
  return ::_write(fd, data, static_cast<unsigned>(std::min<size_t>(n, INT32_MAX)));
#else
  return ::pwrite(fd, data, n, static_cast<off_t>(offset));
#endif
}

}  // namespace

void AppendEscaped(std::string& out, const char* data, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '\\'; };
  for (size_t i = 0; i < n;) {
    // Runs of plain text (an S-record line is one) go in at once.
    size_t run = i;
    while (run < n && plain(static_cast<unsigned char>(data[run]))) ++run;
    out.append(data + i, run - i);
    if (run == n) break;
    const unsigned char c = static_cast<unsigned char>(data[run]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: {
        const char hex[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        out.append(hex, 4);
      }
    }
    i = run + 1;
  }
}

std::string DescribeLineConfig(const LineConfig& dcb) {
  static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  std::string s = std::to_string(dcb.BaudRate) + " " + std::to_string(dcb.ByteSize);
  s += dcb.Parity <= LineConfig::SpaceParity ? kParity[dcb.Parity] : '?';
  s += dcb.StopBits == LineConfig::TwoStopBits    ? "2"
       : dcb.StopBits == LineConfig::One5StopBits ? "1.5"
                                                  : "1";
  if (dcb.fOutxCtsFlow) s += ", RTS/CTS";
  if (dcb.fOutxDsrFlow) s += ", DSR";
  if (dcb.fOutX || dcb.fInX)
    s += std::string(", XON/XOFF") + (dcb.fOutX && dcb.fInX ? "" : dcb.fOutX ? " out" : " in");
  if (!dcb.fOutxCtsFlow && !dcb.fOutxDsrFlow && !dcb.fOutX && !dcb.fInX) s += ", no flow control";
  return s;
}

std::string SerialTrace::WriterOf(const std::string& path) {
  int err = 0;
  const int fd = platform::OpenRegularFile(path, &err);
  if (fd < 0) return "";  // missing, or no file that a trace maps
  const std::string writer = platform::TryLockFile(fd) == EWOULDBLOCK ? LockHolder(fd) : "";
  ::close(fd);  // lets go of the lock if it was had
  return writer;
}

std::shared_ptr<SerialTrace> SerialTrace::Create(const std::string& path, std::string* error,
                                                 Clock* clock, std::string* writer) {
  const int fd = OpenTraceFile(path);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // Another run writes into this file, through a mapping where it has one: emptying it would
  // end that run with SIGBUS. The lock is held until the trace ends; a file system without
  // locks, or a device (/dev/null), goes without.
  if (IsRegularFile(fd)) {
    if (platform::TryLockFile(fd) == EWOULDBLOCK) {
      const std::string holder = LockHolder(fd);
      ::close(fd);
      if (error) *error = path + ": in use by " + holder;
      if (writer) *writer = holder;
      return nullptr;
    }
    if (CutFile(fd, 0) != 0) {
      const int err = errno;
      ::close(fd);
      if (error) *error = path + ": " + std::strerror(err);
      return nullptr;
    }
  }
  std::shared_ptr<SerialTrace> trace(new SerialTrace(path, fd, clock));
  const time_t now = ::time(nullptr);
  const std::tm local = platform::LocalTime(now);
  char started[64];
  std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S %z", &local);
  const std::string head = kHeadStart + ProgramName() + " (pid " +
                           std::to_string(::getpid()) + "), started " + started +
                           "\n# TIME PORT > sent | < received | event; bytes as text, "
                           "\\r \\n \\t \\\\ and \\xNN escaped\n";
  trace->Append(head.data(), head.size());
  return trace;
}

SerialTrace::SerialTrace(std::string path, int fd, Clock* clock)
    : path_(std::move(path)), fd_(fd), clock_(clock), sizeLimit_(FileSizeLimit()) {
  if (!clock_) {
    ownClock_ = std::make_unique<SystemClock>();
    clock_ = ownClock_.get();
  }
  line_.reserve(512);
  Grow(kMapStep);  // without a mapping (a file system that has none, a full one) lines are written
}

SerialTrace::~SerialTrace() {
#ifndef _WIN32
  if (map_) ::munmap(map_, mapped_);
  if (::ftruncate(fd_, static_cast<off_t>(used_)) != 0) {
    // The trace stays readable; only zero bytes follow it.
  }
#endif
  ::close(fd_);  // and with it the lock: the file is free for the next run
}

#ifdef _WIN32
// No shared mapping of a file here: each line is written as it comes.
bool SerialTrace::Grow(size_t) { return false; }
#else
bool SerialTrace::Grow(size_t atLeast) {
  size_t size = mapped_ ? mapped_ : kMapStep;
  while (size < atLeast) size += std::max(kMapStep, std::min(size, kMapStep * 16));
  // The blocks are allocated before they are mapped: a store into a page the file system
  // cannot back would end the program with SIGBUS. Past the file-size limit even asking
  // would raise SIGXFSZ.
  const bool room = size <= sizeLimit_ && ::posix_fallocate(fd_, 0, static_cast<off_t>(size)) == 0;
  void* m = !room ? MAP_FAILED
            : map_ ? ::mremap(map_, mapped_, size, MREMAP_MAYMOVE)
                   : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (m == MAP_FAILED) {
    // Back to a file of just the trace, written a line at a time from here on.
    if (map_) ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    if (::ftruncate(fd_, static_cast<off_t>(used_)) != 0) {
      // Blocks past the trace stay allocated; the destructor cuts them again.
    }
    return false;
  }
  map_ = static_cast<char*>(m);
  mapped_ = size;
  return true;
}
#endif

bool SerialTrace::Append(const char* data, size_t n) {
  if (stopped_) return false;
  if (map_ && (used_ + n <= mapped_ || Grow(used_ + n))) {
    std::memcpy(map_ + used_, data, n);
    used_ += n;
    return true;
  }
  if (used_ + n > sizeLimit_) {
    Stop(EFBIG);
    return false;
  }
  size_t done = 0;
  while (done < n) {
    const ssize_t w = WriteAt(fd_, data + done, n - done, used_ + done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      Stop(w < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(w);
  }
  used_ += n;
  return true;
}

void SerialTrace::Stop(int err) {
  stopped_ = true;
  open_ = false;
  const std::string line = "trace " + path_ + ": " + std::strerror(err) + "; tracing stopped\n";
  WriteAll(STDERR_FILENO, line.data(), line.size());
}

void SerialTrace::BeginLine(const std::string& port) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec != second_) {
    // Local time is worked out once a second: the zone lookup is the dear part.
    const std::tm local = platform::LocalTime(ts.tv_sec);
    std::strftime(stamp_, sizeof stamp_, "%H:%M:%S", &local);
    second_ = ts.tv_sec;
  }
  const int ms = static_cast<int>(ts.tv_nsec / 1000000);
  line_.assign(stamp_);
  line_ += '.';
  line_ += static_cast<char>('0' + ms / 100);
  line_ += static_cast<char>('0' + ms / 10 % 10);
  line_ += static_cast<char>('0' + ms % 10);
  line_ += ' ';
  line_ += port;
  line_ += ' ';
}

void SerialTrace::PutLine(bool joining) {
  // A joined piece replaces the line end of the line it continues.
  if (joining && used_ > 0) --used_;
  line_ += '\n';
  Append(line_.data(), line_.size());
}

void SerialTrace::Note(const std::string& port, const std::string& text) {
  if (stopped_) return;
  open_ = false;
  BeginLine(port);
  line_ += text;
  PutLine(false);
}

void SerialTrace::Bytes(const std::string& port, char direction, const char* data, size_t n,
                        const std::string& after) {
  if (stopped_) return;
  const uint32_t now = clock_->GetTickCount();
  bool joins = open_ && direction == openDirection_ && port == openPort_ &&
               now - lastTick_ < kJoinGapMs;
  auto start = [&]() {
    if (joins) {
      line_.clear();
    } else {
      BeginLine(port);
      line_ += direction;
      line_ += ' ';
    }
  };
  for (size_t i = 0; i < n;) {
    if (joins && endsInCr_ && data[i] != '\n') joins = false;
    // The piece up to its line end: LF, CR LF, or a CR that the next byte does not continue.
    size_t j = i;
    bool ended = false, cr = false;
    while (j < n && !ended && !cr) {
      const char c = data[j++];
      if (c == '\n') {
        ended = true;
      } else if (c == '\r') {
        if (j == n) {
          cr = true;  // a LF may still come with the next read
        } else {
          if (data[j] == '\n') ++j;
          ended = true;
        }
      }
    }
    start();
    AppendEscaped(line_, data + i, j - i);
    PutLine(joins);
    joins = !ended;
    endsInCr_ = cr;
    i = j;
  }
  if (!after.empty()) {
    start();
    line_ += after;
    PutLine(joins);
    joins = false;
  }
  open_ = joins;
  openPort_ = port;
  openDirection_ = direction;
  lastTick_ = now;
}

}  // namespace zefra
