// zefra-cli check FILE...: whether S-record images are well-formed, file by file.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "core/Platform.h"
#include "package/SRecordCheck.h"

namespace zefra::cli {
namespace {

// Eight zero-padded upper-case hex digits after "0x", so 11199 gives "0x00002BBF"; the ten
// characters and the terminator fit in the 16-byte buffer.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// "702 lines; records: S0 1, S3 700, S7 1; addresses: 0x00000000-0x00002BBF"
std::string Summary(const SRecordReport& r) {
  // Records are counted by S-record type, the index being the type digit; only types seen are
  // listed, so counts of S0 1, S3 700 and S7 1 give "S0 1, S3 700, S7 1", and no records give
  // "none".
  std::string s = std::to_string(r.lines) + (r.lines == 1 ? " line" : " lines") + "; records: ";
  bool any = false;
  for (size_t type = 0; type < r.records.size(); ++type) {
    if (r.records[type] == 0) continue;
    s += (any ? ", S" : "S") + std::to_string(type) + " " + std::to_string(r.records[type]);
    any = true;
  }
  if (!any) s += "none";
  s += "; addresses: ";
  s += r.hasAddresses ? Hex(r.lowAddress) + "-" + Hex(r.highAddress) : "none";
  // What the image ends in besides records: accepted, but said, as other tools may differ.
  std::string ending;
  // Both endings join with "and", e.g. "ends in 2 empty lines and the end-of-file byte 0x1A
  // (accepted)".
  if (r.trailingEmptyLines > 0) {
    ending = std::to_string(r.trailingEmptyLines) +
             (r.trailingEmptyLines == 1 ? " empty line" : " empty lines");
  }
  if (r.endOfFileByte) ending += (ending.empty() ? "" : " and ") + std::string("the end-of-file byte 0x1A");
  if (!ending.empty()) s += "; ends in " + ending + " (accepted)";
  return s;
}

// False when the file is not a well-formed image or cannot be read.
bool CheckOne(const std::string& file) {
  platform::FileFacts facts;
  // A name that cannot be looked up, or that is a folder or device, is told on stderr before the
  // image is opened.
  if (!platform::FactsOf(file, facts)) {
    std::cerr << "zefra-cli: cannot read " << file << ": " << std::strerror(errno) << '\n';
    return false;
  }
  if (!facts.regular) {
    std::cerr << "zefra-cli: cannot read " << file << ": not a regular file\n";
    return false;
  }
  SRecordReport report;
  // A well-formed image and a faulty one both get the summary line on stdout; any other status is
  // a read failure, told on stderr without a summary.
  switch (CheckSRecordFile(file, report)) {
    case ImageCheckStatus::Ok:
      std::cout << file << ": OK\n  " << Summary(report) << '\n';
      return true;
    case ImageCheckStatus::Fault:
      std::cout << DescribeSRecordFault(file, report) << "\n  " << Summary(report) << '\n';
      return false;
    default:
      std::cerr << "zefra-cli: cannot read " << file << '\n';
      return false;
  }
}

int RunCheck(const std::vector<std::string>& files) {
  bool ok = true;
  // CheckOne comes before && so every file is checked even after one fails; one failure makes the
  // exit code kExitFailed.
  for (const std::string& f : files) ok = CheckOne(f) && ok;
  return ok ? kExitOk : kExitFailed;
}

Registrar reg{{"check", [](CLI::App& app) {
                 auto files = std::make_shared<std::vector<std::string>>();
                 app.description(
                     "Check S-record images (loader modules, firmware): lines, records by "
                     "type, address range and the first fault of each file; exit 1 on a fault");
                 // Every positional word goes into the shared vector; the shared_ptr keeps it
                 // alive until the returned action runs after parsing.
                 app.add_option("FILE", *files, "S-record image")->required();
                 return [files]() { return RunCheck(*files); };
               }}};

}  // namespace
}  // namespace zefra::cli
