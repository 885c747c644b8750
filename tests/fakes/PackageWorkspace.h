#pragma once
#include <functional>
#include <string>
#include <vector>

#include "package/SettingsRecord.h"

namespace zefra::test {

// A scratch directory for builds and extractions. Reading or writing settings makes their
// directory the current one; the workspace puts the previous current directory back and
// removes everything when it goes.
class PackageWorkspace {
 public:
  PackageWorkspace();
  ~PackageWorkspace();
  PackageWorkspace(const PackageWorkspace&) = delete;
  PackageWorkspace& operator=(const PackageWorkspace&) = delete;

  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const;

  std::string Write(const std::string& name, const std::string& bytes, unsigned mode = 0644) const;
  static std::string Read(const std::string& path);
  static bool Exists(const std::string& path);
  // The names in the directory, sorted (hidden files included).
  std::vector<std::string> Entries() const;

  // A version 7 settings file written by the engine: the New defaults of the family, the two
  // S-record names, then `edit`.
  std::string WriteSettings(const std::string& name, int family, const std::string& module,
                            const std::string& firmware,
                            const std::function<void(SettingsRecord&)>& edit = {}) const;

 private:
  std::string dir_;
  std::string previousCwd_;
};

// S-record text: a header record, `dataLines` S3 records of 16 bytes with correct checksums
// (contents from `seed`), and an S7 end record, each line ending in `eol`; the last line
// without it when lastLineEnds is false.
std::string MakeSRecords(int dataLines, unsigned seed, const std::string& eol = "\r\n",
                         bool lastLineEnds = true);

// One marker block as the package layout has it, put together by hand: five 0x02, the
// marker with its one-byte length, the size least significant byte first.
std::string MarkerBlockBytes(const std::string& marker, uint32_t size);

}  // namespace zefra::test
