#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zefra::cli {

// SHA-256 of a byte stream, fed in pieces: the identity of the files a run report names.
class Sha256 {
 public:
  Sha256();
  void Add(const void* data, size_t size);
  // The digest as 64 lowercase hexadecimal digits; the object is used up.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

// The digest of a whole file; "" when it cannot be read.
std::string FileSha256(const std::string& path);

}  // namespace zefra::cli
