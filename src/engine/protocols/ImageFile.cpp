/*
 * Opens an image as a whole file or as a bounded piece of one, with stdio's own buffering turned
 * off, and hands it out line by line through a 64 KiB buffer of its own. Both openers close any
 * earlier file first and end with Rewind, which allocates the buffer and seeks to the image's
 * start. ReadLine then pulls bytes through Fill, and consumed_ keeps every read inside length_.
 */
#include "protocols/ImageFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/InputFile.h"
#include "core/Platform.h"

namespace zefra {

namespace {

// fseek takes a long, so a larger offset fails here rather than wrapping.
bool SeekTo(std::FILE* f, uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// Leaves the stream at its end; the openers seek back through SeekTo or Rewind.
bool FileSize(std::FILE* f, uint64_t& size) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(f);
  if (end < 0) return false;
  size = static_cast<uint64_t>(end);
  return true;
}

}  // namespace

ImageFile::OpenStatus ImageFile::OpenWhole(const std::string& path) {
  Close();
  std::FILE* f = OpenInputStream(path, nullptr);
  if (!f) return OpenStatus::CannotOpen;
  // Our own buffer does the buffering; the stream's would only copy twice.
  std::setvbuf(f, nullptr, _IONBF, 0);
  uint64_t size = 0;
  if (!FileSize(f, size) || !SeekTo(f, 0)) {
    std::fclose(f);
    return OpenStatus::CannotOpen;
  }
  file_ = f;
  name_ = platform::Utf8FromPath(platform::PathFromUtf8(path).filename());
  start_ = 0;
  // A file longer than 4294967295 bytes is cut to that length; the bytes behind it are never read.
  length_ = static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
  Rewind();
  return OpenStatus::Ok;
}

ImageFile::OpenStatus ImageFile::OpenPiece(const std::string& path, uint64_t offset,
                                           uint32_t length) {
  Close();
  std::FILE* f = OpenInputStream(path, nullptr);
  if (!f) return OpenStatus::CannotOpen;
  // Our own buffer does the buffering; the stream's would only copy twice.
  std::setvbuf(f, nullptr, _IONBF, 0);
  uint64_t size = 0;
  if (!FileSize(f, size)) {
    std::fclose(f);
    return OpenStatus::CannotOpen;
  }
  // Checked without overflow: size 1000, offset 900, length 200 leaves 100 < 200, so TooShort.
  if (size < offset || size - offset < length) {
    std::fclose(f);
    return OpenStatus::TooShort;
  }
  file_ = f;
  name_ = platform::Utf8FromPath(platform::PathFromUtf8(path).filename());
  start_ = offset;
  length_ = length;
  Rewind();
  return OpenStatus::Ok;
}

void ImageFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  bufPos_ = bufLen_ = 0;
  consumed_ = 0;
}

void ImageFile::Rewind() {
  if (!file_) return;
  // Allocated once and kept across Close and later opens.
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  SeekTo(file_, start_);
  consumed_ = 0;
  bufPos_ = bufLen_ = 0;
}

bool ImageFile::Fill() {
  const uint32_t left = length_ - consumed_;
  if (!file_ || left == 0) return false;
  bufPos_ = 0;
  // Never reads past the image's end, so the buffer holds no bytes behind the piece.
  bufLen_ = std::fread(buffer_.get(), 1, std::min<size_t>(kBufferSize, left), file_);
  return bufLen_ > 0;
}

uint32_t ImageFile::ReadLine(char* line, uint32_t cap) {
  uint32_t n = 0;
  while (n < cap && consumed_ < length_) {
    if (bufPos_ == bufLen_ && !Fill()) break;
    size_t avail = std::min<size_t>(bufLen_ - bufPos_, cap - n);
    avail = std::min<size_t>(avail, length_ - consumed_);
    const char* from = buffer_.get() + bufPos_;
    const void* lf = std::memchr(from, '\n', avail);
    // The line feed is taken with the line; without one, everything available goes, up to cap.
    const size_t take = lf ? static_cast<const char*>(lf) - from + 1 : avail;
    std::memcpy(line + n, from, take);
    n += static_cast<uint32_t>(take);
    bufPos_ += take;
    consumed_ += static_cast<uint32_t>(take);
    if (lf) break;
  }
  return n;
}

}  // namespace zefra
