/*
 * Reads one byte range of a file at a time through a 64 KB stdio buffer. Open is called once. Each
 * StartPiece seeks and resets the count and error state, and ReadLine then hands out the piece in
 * line-sized parts until the count reaches zero or the file ends or fails.
 */
#include "package/PieceReader.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/Platform.h"

namespace zefra {

namespace {
constexpr size_t kReadBuffer = 64 * 1024;
}

PieceReader::~PieceReader() {
  if (file_) std::fclose(file_);
}

bool PieceReader::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    openErrno_ = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(::fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
    // When fstat fails, st stays zeroed, so the directory test is false and the errno of fstat is
    // kept.
    openErrno_ = S_ISDIR(st.st_mode) ? EISDIR : errno;
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kReadBuffer);
  return true;
}

void PieceReader::StartPiece(uint64_t offset, uint64_t size) {
  remaining_ = size;
  truncated_ = false;
  readErrno_ = 0;
  if (!file_) return;
  std::clearerr(file_);
  if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) readErrno_ = errno;
}

size_t PieceReader::ReadLine(char* buffer, size_t capacity) {
  if (!file_ || readErrno_ != 0 || truncated_) return 0;
  size_t n = 0;
  while (n < capacity && remaining_ > 0) {
    int c = platform::GetByteUnlocked(file_);
    if (c == EOF) {
      if (std::ferror(file_)) {
        readErrno_ = errno ? errno : EIO;
      } else {
        truncated_ = true;
      }
      break;
    }
    buffer[n++] = static_cast<char>(c);
    --remaining_;
    if (c == '\n') break;
  }
  return n;
}

}  // namespace zefra
