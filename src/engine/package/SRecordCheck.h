#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace zefra {

// What a look at an S-record image found: its lines, its records by type, the addresses its
// data records cover and the first fault.
struct SRecordReport {
  uint64_t lines = 0;
  std::array<uint64_t, 10> records{};  // well-formed records by type S0..S9
  bool hasAddresses = false;           // some data record (S1, S2, S3) holds data
  uint32_t lowAddress = 0;             // first byte of data
  uint32_t highAddress = 0;            // last byte of data
  uint64_t faultLine = 0;              // 1-based line of the first fault; 0 when none
  std::string fault;                   // e.g. "checksum mismatch"
  // What the image ends in that is no record but is accepted: the empty lines after the last
  // record and a DOS end-of-file byte 0x1A, as common tools write them.
  uint64_t trailingEmptyLines = 0;
  bool endOfFileByte = false;

  bool Ok() const { return faultLine == 0; }
};

// Checks an S-record image fed in chunks of any size: every line must be one well-formed
// record ("S", a type digit 0-9 other than the reserved 4, hex digits of either case, a byte
// count that covers address, data and checksum, a checksum that adds up). A line ends with LF
// (CR LF, or more CRs, before it) or at the end of the image; trailing blanks are tolerated.
// Empty lines after the last record and one 0x1A byte that ends the image are tolerated too.
// A count record (S5, S6) must give the number of data records in front of it, and no two
// data records may give different bytes for one address. An empty image passes.
// Every reader of images (check, build, the upgrade's image check) uses these rules.
class SRecordChecker {
 public:
  SRecordChecker();
  ~SRecordChecker();
  void Feed(const char* data, size_t size);
  // Ends the last line (one without a line feed) and returns the report.
  const SRecordReport& Finish();
  const SRecordReport& Report() const { return report_; }

 private:
  class AddressMap;
  void EndLine();
  void CheckRecord(const std::string& line);
  void Fault(const std::string& what, uint64_t line = 0);

  // A record is at most 2 + 2 * 256 characters; room for that and trailing blanks.
  static constexpr size_t kMaxLine = 600;
  SRecordReport report_;
  std::string line_;
  bool overlong_ = false;  // the line went on past kMaxLine with something other than blanks
  bool inLine_ = false;    // bytes of an unfinished line have been fed
  uint64_t firstEmptyLine_ = 0;  // the first of the empty lines seen since the last record
  uint64_t endOfFileLine_ = 0;   // the line that held the 0x1A byte
  uint64_t dataRecords_ = 0;     // S1, S2 and S3 records so far
  std::unique_ptr<AddressMap> bytes_;  // the data byte of every address given so far
};

// The fault as the person reads it: "fw.s37 line 120: checksum mismatch".
std::string DescribeSRecordFault(const std::string& name, const SRecordReport& report);

enum class ImageCheckStatus { Ok, CannotOpen, NotRegular, TooShort, ReadFailed, Fault };

// Checks `size` bytes from `offset` of the file at path (size UINT64_MAX: the whole file
// from offset). The report holds what was found; on Fault its first fault.
ImageCheckStatus CheckSRecordFile(const std::string& path, SRecordReport& report,
                                  uint64_t offset = 0, uint64_t size = UINT64_MAX);

}  // namespace zefra
