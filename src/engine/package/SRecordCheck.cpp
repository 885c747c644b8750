#include "package/SRecordCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/InputFile.h"

namespace zefra {

namespace {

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


}  // namespace

void SRecordChecker::Feed(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\n') {
      EndLine();
      continue;
    }
    inLine_ = true;
    if (line_.size() < kMaxLine) {
      line_.push_back(c);
    } else if (!IsBlank(c)) {
      overlong_ = true;
    }
  }
}

const SRecordReport& SRecordChecker::Finish() {
  if (inLine_) EndLine();
  return report_;
}

void SRecordChecker::Fault(const std::string& what) {
  if (report_.faultLine == 0) {
    report_.faultLine = report_.lines;
    report_.fault = what;
  }
}

void SRecordChecker::EndLine() {
  ++report_.lines;
  std::string line;
  line.swap(line_);
  const bool overlong = overlong_;
  overlong_ = false;
  inLine_ = false;
  while (!line.empty() && IsBlank(line.back())) line.pop_back();

  if (line.empty()) return Fault("empty line");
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
  uint8_t value[kMaxLine / 2];
  for (size_t i = 0; i < bytes; ++i) {
    value[i] = static_cast<uint8_t>(HexValue(line[2 + 2 * i]) * 16 + HexValue(line[3 + 2 * i]));
    sum += value[i];
  }
  const size_t count = value[0];
  if (count != bytes - 1) {
    return Fault("byte count " + std::to_string(count) + " but " + std::to_string(bytes - 1) +
                 " bytes follow");
  }
  const int addressBytes = AddressBytes(type);
  if (count < static_cast<size_t>(addressBytes) + 1) return Fault("record too short for its type");
  if ((sum & 0xFF) != 0xFF) return Fault("checksum mismatch");

  ++report_.records[type];
  const size_t dataBytes = count - addressBytes - 1;
  if (type >= 1 && type <= 3 && dataBytes > 0) {
    uint32_t address = 0;
    for (int i = 0; i < addressBytes; ++i) address = (address << 8) | value[1 + i];
    const uint64_t last = uint64_t{address} + dataBytes - 1;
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
    if (n == 0) return ImageCheckStatus::ReadFailed;
    checker.Feed(block.get(), n);
    size -= n;
  }
  report = checker.Finish();
  return report.Ok() ? ImageCheckStatus::Ok : ImageCheckStatus::Fault;
}

}  // namespace zefra
