#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zefra {

// The telephony service answers in variably sized records: a fixed head that starts with the
// words total size, needed size and used size, followed by a string area that the head points
// into by size and offset. The caller owns the buffer and sets its total size; when the service
// needs more it says so in the needed-size word and the caller grows the buffer and asks again.
class LineBuffer {
 public:
  explicit LineBuffer(uint32_t totalSize) { Grow(totalSize); }

  uint32_t TotalSize() const { return Word(0); }
  uint32_t NeededSize() const { return Word(1); }
  uint32_t UsedSize() const { return Word(2); }
  // True when the last answer did not fit: grow to NeededSize() and ask again.
  bool TooSmall() const { return NeededSize() > TotalSize(); }

  // A fresh, zero-filled buffer of the given size, its total-size word set.
  void Grow(uint32_t totalSize) {
    bytes_.assign(totalSize < 4 ? 4 : totalSize, 0);
    SetWord(0, totalSize);
  }

  // The 32-bit word at the given index of the head; 0 past the end of the buffer.
  uint32_t Word(size_t index) const {
    uint32_t v = 0;
    if ((index + 1) * 4 <= bytes_.size()) std::memcpy(&v, &bytes_[index * 4], 4);
    return v;
  }
  void SetWord(size_t index, uint32_t value) {
    if ((index + 1) * 4 <= bytes_.size()) std::memcpy(&bytes_[index * 4], &value, 4);
  }

  // The record as the system's telephony service fills it.
  uint8_t* Data() { return bytes_.data(); }
  // size bytes at offset, clipped to the buffer; empty when the range lies outside it.
  std::string Bytes(uint32_t offset, uint32_t size) const {
    if (offset >= bytes_.size()) return {};
    const size_t n = std::min<size_t>(size, bytes_.size() - offset);
    return std::string(reinterpret_cast<const char*>(&bytes_[offset]), n);
  }
  // Writes the bytes at offset; false (nothing written) when they do not fit.
  bool PutBytes(uint32_t offset, const std::string& data) {
    if (offset > bytes_.size() || data.size() > bytes_.size() - offset) return false;
    std::memcpy(&bytes_[offset], data.data(), data.size());
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Word indexes of the records this program reads, and their fixed sizes.
namespace ProviderList {  // the installed service providers
constexpr size_t kNumProviders = 3, kProviderListSize = 4, kProviderListOffset = 5;
constexpr uint32_t kFixedSize = 24;
constexpr uint32_t kEntrySize = 12;  // permanent id, file name size, file name offset
}  // namespace ProviderList

namespace DevCaps {  // the capabilities of one line device
constexpr size_t kProviderInfoSize = 3, kProviderInfoOffset = 4, kPermanentLineId = 7,
                 kLineNameSize = 8, kLineNameOffset = 9, kStringFormat = 10,
                 kNumAddresses = 12, kBearerModes = 13, kMaxRate = 14, kMediaModes = 15;
constexpr uint32_t kFixedSize = 64;
}  // namespace DevCaps

namespace VarString {  // the answer of lineGetID
constexpr size_t kStringFormat = 3, kStringSize = 4, kStringOffset = 5;
constexpr uint32_t kFixedSize = 24;
}  // namespace VarString

namespace DevStatus {  // the status of an open line
constexpr size_t kNumOpens = 3, kOpenMediaModes = 4, kNumActiveCalls = 5;
constexpr uint32_t kFixedSize = 76;
}  // namespace DevStatus

constexpr uint32_t STRINGFORMAT_ASCII = 1;
constexpr uint32_t STRINGFORMAT_BINARY = 4;

// The parameters of a call: a fixed record of 112 bytes of which only the first members
// matter to a pass-through data call.
struct LINECALLPARAMS {
  uint32_t dwTotalSize = 0;
  uint32_t dwBearerMode = 0;
  uint32_t dwMinRate = 0;
  uint32_t dwMaxRate = 0;
  uint32_t dwMediaMode = 0;
  uint32_t dwOther[23] = {};  // flags, address, dial parameters and the variable parts
};
static_assert(sizeof(LINECALLPARAMS) == 112, "the call parameters are 112 bytes");

}  // namespace zefra
