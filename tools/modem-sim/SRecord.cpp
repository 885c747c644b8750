/*
 * Checks and builds Motorola S-record lines. CheckSRecordLine parses hex pairs, compares the count
 * byte with the line's length and checks that the bytes add up. MakeSRecord writes the count, the
 * address most significant byte first, the data and a ones'-complement checksum. MakeSRecordImage
 * chains an S0 header, S3 data records from a xorshift byte stream and an S7 end record.
 */
#include "SRecord.h"

#include <algorithm>

namespace zefra::sim {

namespace {

// -1 marks a character that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Address bytes of each record type; 0 for the reserved type 4.
int AddressBytes(int type) {
  static const int kBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  return type >= 0 && type <= 9 ? kBytes[type] : 0;
}

void AppendHex(std::string& out, uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += kDigits[b >> 4];
  out += kDigits[b & 15];
}

}  // namespace

bool CheckSRecordLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.size() < 4 || line[0] != 'S') return false;
  const int type = line[1] - '0';
  // Rejects a non-digit type and the reserved type 4.
  if (type < 0 || type > 9 || AddressBytes(type) == 0) return false;
  const std::string_view hex = line.substr(2);
  // An odd number of hex digits cannot be whole bytes.
  if (hex.size() % 2 != 0) return false;
  unsigned sum = 0;
  size_t bytes = hex.size() / 2;
  int count = -1;
  for (size_t i = 0; i < bytes; ++i) {
    const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    const int b = hi * 16 + lo;
    if (i == 0) count = b;
    sum += static_cast<unsigned>(b);
  }
  // The count covers address, data and checksum; the checksum makes the sum 0xFF.
  if (static_cast<size_t>(count) != bytes - 1) return false;
  // The count must cover at least the type's address bytes and the checksum.
  if (count < AddressBytes(type) + 1) return false;
  return (sum & 0xFF) == 0xFF;
}

std::string MakeSRecord(int type, uint32_t address, std::string_view data) {
  const int addressBytes = AddressBytes(type);
  const size_t count = addressBytes + data.size() + 1;
  std::string out = "S";
  out += static_cast<char>('0' + type);
  unsigned sum = static_cast<unsigned>(count);
  AppendHex(out, static_cast<uint8_t>(count));
  // Address bits above the type's width are dropped.
  for (int i = addressBytes - 1; i >= 0; --i) {
    const uint8_t b = static_cast<uint8_t>(address >> (8 * i));
    sum += b;
    AppendHex(out, b);
  }
  for (char c : data) {
    sum += static_cast<uint8_t>(c);
    AppendHex(out, static_cast<uint8_t>(c));
  }
  // For an empty S7 at address 0, count and sum are 5, so the checksum is 0xFA.
  AppendHex(out, static_cast<uint8_t>(~sum & 0xFF));
  return out;
}

std::string MakeSRecordImage(size_t dataBytes, size_t perLine, uint32_t seed,
                             const std::string& lineEnd, std::string_view header) {
  // 0 becomes 1 and 300 becomes 250, which keeps an S3 count of 250 + 4 + 1 = 255 within one byte.
  perLine = std::clamp<size_t>(perLine, 1, 250);
  std::string image = MakeSRecord(0, 0, header) + lineEnd;
  image.reserve(dataBytes * 2 + dataBytes / perLine * 14 + 64);
  // A zero state would stay zero under xorshift, so seed 0 is treated as 1.
  uint32_t state = seed ? seed : 1;
  std::string data;
  for (size_t at = 0; at < dataBytes; at += perLine) {
    data.clear();
    for (size_t i = 0; i < perLine && at + i < dataBytes; ++i) {
      // xorshift: varied bytes, the same for the same seed.
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      data += static_cast<char>(state & 0xFF);
    }
    // The address is the offset of the record's first data byte in the stream.
    image += MakeSRecord(3, static_cast<uint32_t>(at), data) + lineEnd;
  }
  image += MakeSRecord(7, 0, {}) + lineEnd;
  return image;
}

}  // namespace zefra::sim
