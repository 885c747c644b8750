/*
 * Sends std::cout, std::cerr and std::clog to the Windows console as UTF-16 when they are
 * consoles. Each write converts its UTF-8 and writes it with WriteConsoleW, holding back a
 * sequence cut off at the end until the next write completes it.
 */
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>

#include "ConsoleOutput.h"
#include "core/Platform.h"

namespace zefra::cli {
namespace {

// The bytes that end in an unfinished UTF-8 sequence: held back until the rest comes.
size_t UnfinishedTail(const std::string& bytes) {
  // Walks back over up to four bytes to the last lead byte: for E2 82, a 3-byte lead plus one
  // continuation, back is 2 and length 3, so 2 bytes are held. A complete sequence gives 0.
  size_t back = 0;
  while (back < bytes.size() && back < 4) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
    ++back;
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Writes every piece at once, as UTF-16, to a console.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return Write(std::string(s, static_cast<size_t>(n))) ? n : 0;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return Write(std::string(1, traits_type::to_char_type(c))) ? c : traits_type::eof();
  }

 private:
  bool Write(std::string bytes) {
    bytes.insert(0, held_);
    const size_t tail = UnfinishedTail(bytes);
    held_ = bytes.substr(bytes.size() - tail);
    bytes.resize(bytes.size() - tail);
    const std::wstring text = platform::WideFromUtf8(bytes);
    for (size_t at = 0; at < text.size();) {
      DWORD written = 0;
      // At most 8192 UTF-16 units go to one WriteConsoleW, and the loop resumes from what it
      // reports written. Zero written counts as failure, so the loop cannot spin.
      const DWORD n = static_cast<DWORD>(std::min<size_t>(text.size() - at, 8192));
      if (!WriteConsoleW(console_, text.data() + at, n, &written, nullptr) || written == 0)
        return false;
      at += written;
    }
    return true;
  }

  HANDLE console_;
  std::string held_;
};

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

}  // namespace

void ShowUtf8OnConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(out)) {
    static ConsoleBuffer buffer(out);
    std::cout.flush();
    std::cout.rdbuf(&buffer);
  }
  if (IsConsole(err)) {
    static ConsoleBuffer buffer(err);
    std::cerr.rdbuf(&buffer);
    std::clog.rdbuf(&buffer);
  }
}

}  // namespace zefra::cli
