#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zefra {

// An S-record image as the downloads read it: a whole file (builder mode) or a piece of the
// program file (upgrade mode), read line by line through a buffer. The image ends at its
// length even when the file goes on, so that a last line without a line feed never runs on
// into the bytes behind the piece.
class ImageFile {
 public:
  enum class OpenStatus { Ok, CannotOpen, TooShort };

  ImageFile() = default;
  ~ImageFile() { Close(); }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // The whole file; its length is the image length.
  OpenStatus OpenWhole(const std::string& path);
  // length bytes from offset; TooShort when the file ends before the piece does.
  OpenStatus OpenPiece(const std::string& path, uint64_t offset, uint32_t length);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  uint32_t Length() const { return length_; }
  // What to call the image when telling the person about it: the file's name, or what the
  // opener set (a piece of a program file is named by the file it was made from).
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Back to the first byte of the image.
  void Rewind();

  // Copies the next line, up to and including its line feed, into line; a line longer than
  // cap comes in pieces of cap bytes. Returns the bytes copied, 0 at the end of the image.
  uint32_t ReadLine(char* line, uint32_t cap);

 private:
  bool Fill();

  static constexpr size_t kBufferSize = 64 * 1024;
  std::FILE* file_ = nullptr;
  std::string name_;
  uint64_t start_ = 0;
  uint32_t length_ = 0;
  uint32_t consumed_ = 0;  // image bytes handed out since the first byte
  std::unique_ptr<char[]> buffer_;
  size_t bufPos_ = 0, bufLen_ = 0;
};

}  // namespace zefra
