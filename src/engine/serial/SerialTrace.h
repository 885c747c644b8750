#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/LineConfig.h"

namespace zefra {

// The serial traffic written down for support, one line an event:
//   12:04:31.207 COM1 open /dev/ttyACM0
//   12:04:31.208 COM1 line 38400 8N1, RTS/CTS
//   12:04:31.310 COM1 > at&f\r\n
//   12:04:31.342 COM1 < \r\n
//   12:04:31.343 COM1 < OK\r\n
// with local wall time to the millisecond (of the line's first byte), the port, then ">" for
// bytes sent, "<" for bytes received, or what happened to the port. Bytes of one direction
// join one line, read by read, until a line end (CR, LF or CR LF), a change of direction or
// port, an event, or a gap of kJoinGapMs, so that an answer that came a letter a read stands
// on one line. Printable bytes stand as they are; backslash, CR, LF, TAB and every other
// byte are escaped (\\ \r \n \t \xNN).
// Lines go into a shared mapping of the file as they happen: a crash (even SIGKILL) keeps
// what came before, without a system call a line (a write() a line would cost a fast
// transfer a third of its speed). The mapping only covers space the file system has given
// the file, so a full disk can never fault a store into it. The file is cut to its length
// when the trace ends; a run that crashed leaves zero bytes after the last line. When the
// file cannot grow (disk full, file-size limit), tracing stops with one notice and the run
// goes on.
// A trace holds its file's lock while it lives: a second run naming the same file is refused
// and never empties it under the first one's mapping.
class SerialTrace {
 public:
  // Creates (or empties) the file at path. Null, with the reason in *error, when it cannot;
  // when another process traces into it, *writer names that process as WriterOf does.
  // The gap that ends a line is measured on `clock` (the machine's own when null).
  static std::shared_ptr<SerialTrace> Create(const std::string& path, std::string* error,
                                             Clock* clock = nullptr,
                                             std::string* writer = nullptr);
  // The process that traces into the file at path now, as its trace's head names it
  // ("zefra-cli (pid 4242)", or "another process" when the head does not tell); "" when none.
  static std::string WriterOf(const std::string& path);
  ~SerialTrace();
  SerialTrace(const SerialTrace&) = delete;
  SerialTrace& operator=(const SerialTrace&) = delete;

  const std::string& Path() const { return path_; }

  // An event of a port ("open /dev/ttyACM0", "close").
  void Note(const std::string& port, const std::string& text);
  // Bytes sent ('>') or received ('<'); `after` is appended to the line as it stands and ends
  // it.
  void Bytes(const std::string& port, char direction, const char* data, size_t n,
             const std::string& after = {});

  static constexpr uint32_t kJoinGapMs = 20;

 private:
  SerialTrace(std::string path, int fd, Clock* clock);
  void BeginLine(const std::string& port);
  // Writes line_ and its line end; an open line (more bytes may join it) is rewritten in
  // place when they do.
  void PutLine(bool joining);
  bool Append(const char* data, size_t n);
  bool Grow(size_t atLeast);
  // Ends tracing after a write error, with one line on the standard error stream:
  // "trace FILE: No space left on device; tracing stopped".
  void Stop(int err);

  std::string path_;
  int fd_;
  Clock* clock_;
  std::unique_ptr<Clock> ownClock_;
  size_t sizeLimit_;  // RLIMIT_FSIZE: what is written past it raises SIGXFSZ
  bool stopped_ = false;
  char* map_ = nullptr;  // the file's mapping; null: pwrite() each line instead
  size_t mapped_ = 0;    // its length (the file's length while it is traced)
  size_t used_ = 0;      // bytes of trace in it
  std::string line_;
  // The line more bytes may join: its port and direction, the tick of its last bytes, and
  // whether it ended in a CR (then only a LF may join it).
  bool open_ = false;
  std::string openPort_;
  char openDirection_ = 0;
  uint32_t lastTick_ = 0;
  bool endsInCr_ = false;
  time_t second_ = -1;  // the second whose "HH:MM:SS" is in stamp_
  char stamp_[16] = {};
};

// Bytes as a trace shows them: "at&f\r\n", "\x00\xff".
void AppendEscaped(std::string& out, const char* data, size_t n);
// A line configuration in the words of serial tools: "38400 8N1, RTS/CTS", "19200 7E2, XON/XOFF".
std::string DescribeLineConfig(const LineConfig& dcb);

}  // namespace zefra
