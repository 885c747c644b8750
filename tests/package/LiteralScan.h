#pragma once
// The marker scan exactly as the package readers in the field perform it, kept here as the
// reference the engine's scan is compared with: count consecutive pad bytes; on the fifth,
// read a string right there, compare, and start counting again behind it.
#include <cstdint>
#include <string>
#include <vector>

namespace zefra::test {

struct ScanHit {
  std::string marker;
  uint32_t number = 0;
  size_t end = 0;  // position behind the number
  bool operator==(const ScanHit& o) const {
    return marker == o.marker && number == o.number && end == o.end;
  }
};

enum class ScanEnd { Found, EndOfFile, ArchiveFailed };

class ByteReader {
 public:
  explicit ByteReader(const std::string& b) : b_(b) {}
  size_t pos = 0;
  bool Byte(uint8_t& v) {
    if (pos >= b_.size()) return false;
    v = static_cast<uint8_t>(b_[pos++]);
    return true;
  }
  bool Bytes(size_t n, uint64_t& v) {
    v = 0;
    for (size_t i = 0; i < n; ++i) {
      uint8_t x;
      if (!Byte(x)) return false;
      v |= uint64_t{x} << (8 * i);
    }
    return true;
  }
  bool String(std::string& s) {
    uint64_t len = 0, w = 0;
    uint8_t b;
    bool wide = false;
    if (!Byte(b)) return false;
    len = b;
    if (b == 0xFF) {
      if (!Bytes(2, w)) return false;
      if (w == 0xFFFE) {
        wide = true;
        if (!Byte(b)) return false;
        len = b;
        if (b == 0xFF) {
          if (!Bytes(2, w)) return false;
          len = w;
          if (w == 0xFFFF && !Bytes(4, len)) return false;
        }
      } else {
        len = w;
        if (w == 0xFFFF && !Bytes(4, len)) return false;
      }
    }
    uint64_t bytes = wide ? len * 2 : len;
    if (bytes > b_.size() - pos) return false;
    s.clear();
    for (uint64_t i = 0; i < len; ++i) {
      if (wide) {
        unsigned u = static_cast<uint8_t>(b_[pos]) | (static_cast<uint8_t>(b_[pos + 1]) << 8);
        s.push_back(u <= 0xFF ? static_cast<char>(u) : '?');
        pos += 2;
      } else {
        s.push_back(b_[pos++]);
      }
    }
    return true;
  }

 private:
  const std::string& b_;
};

inline ScanEnd LiteralScan(ByteReader& r, const std::vector<std::string>& sought, ScanHit& hit) {
  int count = 0;
  for (;;) {
    uint8_t b;
    if (!r.Byte(b)) return ScanEnd::EndOfFile;
    if (b != 0x02) {
      count = 0;
      continue;
    }
    if (++count < 5) continue;
    count = 0;
    std::string s;
    if (!r.String(s)) return ScanEnd::ArchiveFailed;
    bool wanted = false;
    for (const auto& m : sought) wanted = wanted || m == s;
    if (!wanted) continue;
    uint64_t n;
    if (!r.Bytes(4, n)) return ScanEnd::ArchiveFailed;
    hit.marker = s;
    hit.number = static_cast<uint32_t>(n);
    hit.end = r.pos;
    return ScanEnd::Found;
  }
}

}  // namespace zefra::test
