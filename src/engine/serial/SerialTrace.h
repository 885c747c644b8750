#pragma once
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

#include "core/LineConfig.h"

namespace zefra {

// The serial traffic written down for support, one line an event:
//   12:04:31.207 COM1 open /dev/ttyACM0
//   12:04:31.208 COM1 line 38400 8N1, RTS/CTS
//   12:04:31.310 COM1 > at&f\r\n
//   12:04:31.342 COM1 < \r\nOK\r\n
// with local wall time to the millisecond, the port, then ">" for bytes sent, "<" for bytes
// received (one line a write or read), or what happened to the port. Printable bytes stand as
// they are; backslash, CR, LF, TAB and every other byte are escaped (\\ \r \n \t \xNN).
// Lines go into a shared mapping of the file as they happen: a crash (even SIGKILL) keeps
// what came before, without a system call a line (a write() a line would cost a fast
// transfer a third of its speed). The file is cut to its length when the trace ends; a run
// that crashed leaves zero bytes after the last line.
class SerialTrace {
 public:
  // Creates (or empties) the file at path. Null, with the reason in *error, when it cannot.
  static std::shared_ptr<SerialTrace> Create(const std::string& path, std::string* error);
  ~SerialTrace();
  SerialTrace(const SerialTrace&) = delete;
  SerialTrace& operator=(const SerialTrace&) = delete;

  const std::string& Path() const { return path_; }

  // An event of a port ("open /dev/ttyACM0", "close").
  void Note(const std::string& port, const std::string& text);
  // Bytes sent ('>') or received ('<'); `after` is appended to the line as it stands.
  void Bytes(const std::string& port, char direction, const char* data, size_t n,
             const std::string& after = {});

 private:
  SerialTrace(std::string path, int fd);
  void BeginLine(const std::string& port);
  void EndLine();
  void Append(const char* data, size_t n);
  bool Grow(size_t atLeast);

  std::string path_;
  int fd_;
  char* map_ = nullptr;  // the file's mapping; null: write() each line instead
  size_t mapped_ = 0;    // its length (the file's length while it is traced)
  size_t used_ = 0;      // bytes of trace in it
  std::string line_;
  time_t second_ = -1;  // the second whose "HH:MM:SS" is in stamp_
  char stamp_[16] = {};
};

// Bytes as a trace shows them: "at&f\r\n", "\x00\xff".
void AppendEscaped(std::string& out, const char* data, size_t n);
// A line configuration in the words of serial tools: "38400 8N1, RTS/CTS", "19200 7E2, XON/XOFF".
std::string DescribeLineConfig(const LineConfig& dcb);

}  // namespace zefra
