/*
 * Finds a PE program's certificate table by walking its headers. The DOS header's pointer at 0x3C
 * leads to the "PE\0\0" signature and COFF header, whose size field bounds the optional header,
 * and the optional header's magic decides where the data directory count lies. The security entry
 * is accepted only past the headers, ending the file exactly and holding a first certificate that
 * fits. Each read goes through BytesAt, and FindCertificateTable puts the archive back where it
 * was.
 */
#include "package/CertificateTable.h"

#include <string>

namespace zefra {
namespace {

// The PE header's numbers are little-endian.
uint64_t Number(const std::string& b, size_t at, size_t size) {
  uint64_t v = 0;
  // Bytes are taken from the last one down, each shifted in below the earlier ones: bytes 0x0B
  // 0x01 give 0x010B.
  for (size_t i = size; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

// count bytes at offset, or "" when the file does not hold them all.
std::string BytesAt(Archive& ar, uint64_t offset, size_t count) {
  // The room left is found by subtraction, so a huge offset or count taken from the file cannot
  // wrap around and pass.
  if (offset > ar.GetLength() || count > ar.GetLength() - offset || !ar.Seek(offset)) return {};
  std::string b(count, '\0');
  if (ar.Read(b.data(), count) != count) return {};
  return b;
}

constexpr uint16_t kPe32 = 0x10B, kPe32Plus = 0x20B;
constexpr uint64_t kSecurityEntry = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY
constexpr uint64_t kCertificateHeader = 8;  // dwLength, wRevision, wCertificateType

std::optional<CertificateTable> Find(Archive& ar) {
  const uint64_t length = ar.GetLength();
  const std::string dos = BytesAt(ar, 0, 64);
  if (dos.size() != 64 || dos.compare(0, 2, "MZ") != 0) return std::nullopt;
  const uint64_t pe = Number(dos, 0x3C, 4);
  const std::string coff = BytesAt(ar, pe, 24);
  if (coff.size() != 24 || coff.compare(0, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
  const uint64_t optionalSize = Number(coff, 20, 2);
  const std::string optional = BytesAt(ar, pe + 24, static_cast<size_t>(optionalSize));
  // The magic read next needs at least two bytes.
  if (optional.size() != optionalSize || optionalSize < 2) return std::nullopt;
  uint64_t countAt = 0;
  switch (Number(optional, 0, 2)) {
    // PE32+ has wider fields ahead of the directory count, so the count sits at 92 or 108.
    case kPe32: countAt = 92; break;
    case kPe32Plus: countAt = 108; break;
    default: return std::nullopt;
  }
  // Each entry is 8 bytes (offset, size) behind the 4-byte count: for PE32 the security entry
  // starts at 92 + 4 + 32 = 128.
  const uint64_t entryAt = countAt + 4 + kSecurityEntry * 8;
  // A count of 4 or less means the file has no security entry.
  if (entryAt + 8 > optionalSize || Number(optional, countAt, 4) <= kSecurityEntry) {
    return std::nullopt;
  }
  const CertificateTable table{Number(optional, entryAt, 4), Number(optional, entryAt + 4, 4)};
  const uint64_t headersEnd = pe + 24 + optionalSize;
  // Both numbers are 32-bit: their sum cannot overflow.
  if (table.offset < headersEnd || table.size < kCertificateHeader ||
      table.offset + table.size != length) {
    return std::nullopt;
  }
  const std::string first = BytesAt(ar, table.offset, kCertificateHeader);
  // A short read gives 0, which the next test refuses.
  const uint64_t firstLength = first.size() == kCertificateHeader ? Number(first, 0, 4) : 0;
  if (firstLength < kCertificateHeader || firstLength > table.size) return std::nullopt;
  return table;
}

}  // namespace

std::optional<CertificateTable> FindCertificateTable(Archive& ar) {
  if (!ar.IsLoading() || ar.Failed()) return std::nullopt;
  const uint64_t position = ar.GetPosition();
  std::optional<CertificateTable> table = Find(ar);
  // The position is restored whether or not a table was found.
  ar.Seek(position);
  return table;
}

}  // namespace zefra
