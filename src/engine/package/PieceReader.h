#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "package/Archive.h"

namespace zefra {

// Reads one piece of an upgrade executable (the loader module or the firmware) line by line
// through a buffer: from its offset for its recorded size, never beyond it. The file is opened
// once; its package layout can be read through Source() first, so that the pieces copied are
// those of the package that was read, even when the name meanwhile leads to another file.
class PieceReader {
 public:
  PieceReader() = default;
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // Opens the file for reading; false with OpenErrno() set when it cannot be opened.
  bool Open(const std::string& path);
  int OpenErrno() const { return openErrno_; }

  // The open file as a load archive.
  Archive& Source() { return *file_; }

  // Starts a piece of `size` bytes at `offset` from the first byte of the file.
  void StartPiece(uint64_t offset, uint64_t size);

  // The next bytes of the piece up to and including a line feed, at most `capacity` of them
  // (a longer line comes in several parts). 0 when the piece is complete, or when the file
  // ended or failed first (see Truncated, ReadErrno).
  size_t ReadLine(char* buffer, size_t capacity);

  uint64_t Remaining() const { return remaining_; }
  // The file ended before the piece did (it is shorter than offset plus size).
  bool Truncated() const { return truncated_; }
  // errno of a failed read, or 0.
  int ReadErrno() const { return readErrno_; }

 private:
  std::unique_ptr<Archive> file_;
  int openErrno_ = 0;
  uint64_t remaining_ = 0;
  bool truncated_ = false;
  int readErrno_ = 0;
};

}  // namespace zefra
