/*
 * Validates S-record text as it streams in. Feed splits the bytes into lines and watches for the
 * 0x1A end byte, and EndLine trims each line and tracks runs of empty lines. CheckRecord parses
 * one record, counts it, checks a count record against the data records before it, and stores
 * every data byte in a paged address map that rejects a second, different value. Only the first
 * fault is kept. CheckSRecordFile feeds a byte range of a file through one checker in 64 KB
 * blocks.
 */
#include "package/SRecordCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "core/InputFile.h"

namespace zefra {

namespace {

// Returns -1 for anything that is not a hex digit, so callers can reject a character with one
// test.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Address bytes of each record type; 0 for the reserved type 4.
int AddressBytes(int type) {
  static const int kBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  return kBytes[type];
}

constexpr char kEndOfFileByte = 0x1A;

// 16 bytes hold "0x" and up to nine digits, enough for an address just past 32 bits that a record
// near the top can reach.
std::string Hex8(uint64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// The byte each address was given, in pages of 4 KB: an image covers a few regions densely.
class SRecordChecker::AddressMap {
 public:
  // False when the address already holds another byte.
  bool Put(uint64_t address, uint8_t value) {
    // Example: address 0x12345 goes to page 0x12 at offset 0x345. A page is allocated the first
    // time one of its addresses is given, and repeating the same byte at an address is accepted.
    std::unique_ptr<Page>& page = pages_[address >> kPageBits];
    if (!page) page = std::make_unique<Page>();
    const size_t at = static_cast<size_t>(address & (kPageSize - 1));
    if (page->given[at]) return page->data[at] == value;
    page->given[at] = true;
    page->data[at] = value;
    return true;
  }

 private:
  static constexpr unsigned kPageBits = 12;
  static constexpr size_t kPageSize = size_t{1} << kPageBits;
  struct Page {
    uint8_t data[kPageSize];
    std::bitset<kPageSize> given;
  };
  std::unordered_map<uint64_t, std::unique_ptr<Page>> pages_;
};

SRecordChecker::SRecordChecker() : bytes_(std::make_unique<AddressMap>()) {}
SRecordChecker::~SRecordChecker() = default;

void SRecordChecker::Feed(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\n') {
      EndLine();
      continue;
    }
    inLine_ = true;
    // After the 0x1A byte only blanks and line feeds may follow. Each other character faults on
    // its own line, though only the first fault is kept.
    if (endOfFileLine_ != 0) {
      if (!IsBlank(c)) Fault("bytes after the end-of-file byte 0x1A", report_.lines + 1);
      continue;
    }
    if (c == kEndOfFileByte) {
      endOfFileLine_ = report_.lines + 1;
      continue;
    }
    // Characters past kMaxLine are dropped. Trailing blanks there are accepted, but anything else
    // marks the line as too long.
    if (line_.size() < kMaxLine) {
      line_.push_back(c);
    } else if (!IsBlank(c)) {
      overlong_ = true;
    }
  }
}

const SRecordReport& SRecordChecker::Finish() {
  if (inLine_) EndLine();
  report_.endOfFileByte = endOfFileLine_ != 0;
  return report_;
}

void SRecordChecker::Fault(const std::string& what, uint64_t line) {
  if (report_.faultLine == 0) {
    report_.faultLine = line != 0 ? line : report_.lines;
    report_.fault = what;
  }
}

void SRecordChecker::EndLine() {
  ++report_.lines;
  std::string line;
  line.swap(line_);
  inLine_ = false;
  while (!line.empty() && IsBlank(line.back())) line.pop_back();
  if (line.empty()) {
    // Only a record behind it makes an empty line a fault; at the end it is tolerated.
    if (firstEmptyLine_ == 0 && endOfFileLine_ == 0) firstEmptyLine_ = report_.lines;
    if (endOfFileLine_ == 0) ++report_.trailingEmptyLines;
    overlong_ = false;
    return;
  }
  // An empty run is reported at its first line, and only once a record follows it; the run is then
  // forgotten.
  if (firstEmptyLine_ != 0) Fault("empty line", firstEmptyLine_);
  firstEmptyLine_ = 0;
  report_.trailingEmptyLines = 0;
  CheckRecord(line);
}

void SRecordChecker::CheckRecord(const std::string& line) {
  // The overlong flag is read and cleared first so it never carries into the next line, whichever
  // fault ends this one.
  const bool overlong = overlong_;
  overlong_ = false;
  if (line[0] != 'S') return Fault("not an S-record");
  if (line.size() < 2 || line[1] < '0' || line[1] > '9') return Fault("unknown record type");
  const int type = line[1] - '0';
  if (AddressBytes(type) == 0) return Fault("reserved record type S4");
  if (overlong) return Fault("line too long");
  for (size_t i = 2; i < line.size(); ++i) {
    if (HexValue(line[i]) < 0) return Fault("not a hex digit in column " + std::to_string(i + 1));
  }
  const size_t digits = line.size() - 2;
  if (digits < 2) return Fault("no byte count");
  if (digits % 2 != 0) return Fault("odd number of hex digits");
  const size_t bytes = digits / 2;  // count, address, data, checksum
  unsigned sum = 0;
  // A kept line has at most 598 hex digits after "S" and the type, so at most 299 bytes fill these
  // 300 slots.
  uint8_t value[kMaxLine / 2];
  for (size_t i = 0; i < bytes; ++i) {
    value[i] = static_cast<uint8_t>(HexValue(line[2 + 2 * i]) * 16 + HexValue(line[3 + 2 * i]));
    sum += value[i];
  }
  const size_t count = value[0];
  // Example: an S1 record with count 0x13 must carry 20 bytes (40 hex digits): the count byte
  // itself plus 19 for address, data and checksum.
  if (count != bytes - 1) {
    return Fault("byte count " + std::to_string(count) + " but " + std::to_string(bytes - 1) +
                 " bytes follow");
  }
  const int addressBytes = AddressBytes(type);
  if (count < static_cast<size_t>(addressBytes) + 1) return Fault("record too short for its type");
  // The checksum is the ones' complement of the low byte of the other bytes' sum, so adding every
  // byte including it gives 0xFF in the low byte.
  if ((sum & 0xFF) != 0xFF) return Fault("checksum mismatch");

  ++report_.records[type];
  uint32_t address = 0;
  for (int i = 0; i < addressBytes; ++i) address = (address << 8) | value[1 + i];
  // S5 and S6 carry no data; their address field is the count of S1, S2 and S3 records read before
  // them.
  if (type == 5 || type == 6) {
    if (address != dataRecords_) {
      return Fault("data record count mismatch: the count record gives " +
                   std::to_string(address) + ", " + std::to_string(dataRecords_) +
                   " data records precede it");
    }
    return;
  }
  if (type < 1 || type > 3) return;
  ++dataRecords_;
  const size_t dataBytes = count - addressBytes - 1;
  for (size_t i = 0; i < dataBytes; ++i) {
    // Bytes before a conflicting address stay stored; the rest of the record is not stored.
    if (!bytes_->Put(uint64_t{address} + i, value[1 + addressBytes + i])) {
      Fault("address " + Hex8(uint64_t{address} + i) + " already holds other data");
      break;
    }
  }
  if (dataBytes > 0) {
    const uint64_t last = uint64_t{address} + dataBytes - 1;
    // A record whose data runs past 0xFFFFFFFF has its high address clamped to that value.
    const uint32_t high = static_cast<uint32_t>(std::min<uint64_t>(last, UINT32_MAX));
    if (!report_.hasAddresses) {
      report_.lowAddress = address;
      report_.highAddress = high;
      report_.hasAddresses = true;
    } else {
      report_.lowAddress = std::min(report_.lowAddress, address);
      report_.highAddress = std::max(report_.highAddress, high);
    }
  }
}

std::string DescribeSRecordFault(const std::string& name, const SRecordReport& report) {
  return name + " line " + std::to_string(report.faultLine) + ": " + report.fault;
}

ImageCheckStatus CheckSRecordFile(const std::string& path, SRecordReport& report, uint64_t offset,
                                  uint64_t size) {
  report = SRecordReport{};
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  int openError = 0;
  std::unique_ptr<std::FILE, Closer> f(OpenInputStream(path, &openError));
  if (!f && openError == kNotRegularFile) return ImageCheckStatus::NotRegular;
  struct stat st {};
  if (!f || ::fstat(::fileno(f.get()), &st) != 0) return ImageCheckStatus::CannotOpen;
  const uint64_t length = static_cast<uint64_t>(st.st_size);
  if (offset > length) return ImageCheckStatus::TooShort;
  // Example: a 1000-byte file with offset 200 and size UINT64_MAX checks the 800 bytes from 200 to
  // the end.
  if (size == UINT64_MAX) size = length - offset;
  if (length - offset < size) return ImageCheckStatus::TooShort;
  if (::fseeko(f.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    return ImageCheckStatus::ReadFailed;
  }
  SRecordChecker checker;
  constexpr size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]);
  while (size > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, kBlock));
    const size_t n = std::fread(block.get(), 1, want, f.get());
    // A zero read before the range is done means a read error or a file that shrank after fstat.
    if (n == 0) return ImageCheckStatus::ReadFailed;
    checker.Feed(block.get(), n);
    size -= n;
  }
  report = checker.Finish();
  return report.Ok() ? ImageCheckStatus::Ok : ImageCheckStatus::Fault;
}

}  // namespace zefra
