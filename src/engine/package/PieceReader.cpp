#include "package/PieceReader.h"

#include <cerrno>

namespace zefra {

bool PieceReader::Open(const std::string& path) {
  file_ = std::make_unique<Archive>(path, Archive::Mode::Load);
  if (file_->IsOpen()) return true;
  openErrno_ = file_->OpenErrno();
  file_.reset();
  return false;
}

void PieceReader::StartPiece(uint64_t offset, uint64_t size) {
  remaining_ = size;
  truncated_ = false;
  readErrno_ = 0;
  if (!file_) return;
  if (offset > file_->GetLength()) {
    truncated_ = true;
  } else if (!file_->Seek(offset)) {
    readErrno_ = file_->ErrorErrno() ? file_->ErrorErrno() : EIO;
  }
}

size_t PieceReader::ReadLine(char* buffer, size_t capacity) {
  if (!file_ || readErrno_ != 0 || truncated_) return 0;
  size_t n = 0;
  while (n < capacity && remaining_ > 0) {
    uint8_t c = 0;
    if (file_->Read(&c, 1) == 0) {
      if (file_->Failed()) {
        readErrno_ = file_->ErrorErrno() ? file_->ErrorErrno() : EIO;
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
