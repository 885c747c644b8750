/*
 * Makes a unique directory under the system temporary folder and resolves names against it with
 * Path. Write, Read, Exists and Entries are file helpers for tests. WriteSettings saves a settings
 * file through the engine's own defaults and save routine. The destructor goes back to the current
 * folder saved at construction and deletes the directory with everything in it. MakeSRecords and
 * MarkerBlockBytes build file contents by hand.
 */
#include "PackageWorkspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "FakeClock.h"
#include "ScriptedFrontEnd.h"
#include "core/AppState.h"
#include "core/Platform.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"

namespace zefra::test {
namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in the buffer in place, so `pattern` then holds the created name.
// canonical makes dir_ an absolute path with symbolic links in the temporary folder resolved.
PackageWorkspace::PackageWorkspace() {
  std::error_code ec;
  previousCwd_ = platform::CurrentFolder();
  std::string pattern =
      platform::Utf8FromPath(fs::temp_directory_path(ec) / "zefra-pkg-XXXXXX");
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = platform::Utf8FromPath(fs::canonical(platform::PathFromUtf8(pattern)));
}

// The error_code overload keeps remove_all from throwing here. The folder is changed back before
// the directory is deleted.
PackageWorkspace::~PackageWorkspace() {
  std::error_code ec;
  if (!previousCwd_.empty()) platform::ChangeFolder(previousCwd_);
  fs::remove_all(platform::PathFromUtf8(dir_), ec);
}

std::string PackageWorkspace::Path(const std::string& name) const {
  return platform::Utf8FromPath(platform::PathFromUtf8(dir_) / platform::PathFromUtf8(name));
}

std::string PackageWorkspace::Write(const std::string& name, const std::string& bytes,
                                    unsigned mode) const {
  // Absolute names are used as given; others go inside the workspace. Parent directories are
  // created, so "a/b/c.bin" works.
  std::string path = platform::PathFromUtf8(name).is_absolute() ? name : Path(name);
  fs::create_directories(platform::PathFromUtf8(path).parent_path());
  std::ofstream out(platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  std::error_code ec;
  // Only the permission bits of mode are applied, e.g. 0100644 gives 0644. An error is ignored.
  fs::permissions(platform::PathFromUtf8(path), static_cast<fs::perms>(mode & 07777), ec);
  return path;
}

std::string PackageWorkspace::Read(const std::string& path) {
  std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool PackageWorkspace::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(platform::PathFromUtf8(path), ec);
}

// directory_iterator leaves out "." and "..". Sorting makes the order independent of the file
// system.
std::vector<std::string> PackageWorkspace::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(platform::PathFromUtf8(dir_)))
    names.push_back(platform::Utf8FromPath(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string PackageWorkspace::WriteSettings(const std::string& name, int family,
                                            const std::string& module,
                                            const std::string& firmware,
                                            const std::function<void(SettingsRecord&)>& edit) const {
  // Builds its own document, clock, front end and app state, so nothing of the calling test's
  // engine is touched. It throws unless the save returns Ok.
  CZefraDoc doc;
  FakeClock clock;
  ScriptedFrontEnd ui(doc, clock);
  AppState app;
  ApplyNewDefaults(doc, family);
  doc.m_strLoadModuleFile = module;
  doc.m_strFirmwareFile = firmware;
  if (edit) edit(doc);
  const std::string path = Path(name);
  if (SaveDocumentFile(doc, app, ui, path) != DocFileResult::Ok) {
    throw std::runtime_error("could not write settings " + path);
  }
  return path;
}

std::string MakeSRecords(int dataLines, unsigned seed, const std::string& eol, bool lastLineEnds) {
  auto hex = [](unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return std::string(buf);
  };
  // The count byte is the number of bytes plus one for the checksum. The checksum is the
  // complement of the low byte of count plus all bytes. For the S0 record's 7 bytes the count is
  // 8.
  auto record = [&](const std::string& type, const std::vector<unsigned>& bytes) {
    unsigned sum = static_cast<unsigned>(bytes.size()) + 1;
    std::string line = type + hex(sum, 2);
    for (unsigned b : bytes) {
      line += hex(b, 2);
      sum += b;
    }
    return line + hex(~sum & 0xFF, 2);
  };
  std::vector<std::string> lines;
  lines.push_back(record("S0", {0x00, 0x00, 'z', 'e', 'f', 'r', 'a'}));
  // The seed is spread by a multiply, then a linear congruential step gives each data byte. The
  // same seed always gives the same text.
  unsigned state = seed * 2654435761u + 1;
  for (int i = 0; i < dataLines; ++i) {
    // Line i sits at 0x10000 + 16·i, written big-endian in four bytes as S3 records need. For i =
    // 2 that is 0x10020, bytes 00 01 00 20.
    unsigned addr = 0x10000u + static_cast<unsigned>(i) * 16;
    std::vector<unsigned> bytes = {addr >> 24 & 0xFF, addr >> 16 & 0xFF, addr >> 8 & 0xFF,
                                   addr & 0xFF};
    for (int k = 0; k < 16; ++k) {
      state = state * 1103515245u + 12345u;
      bytes.push_back(state >> 16 & 0xFF);
    }
    lines.push_back(record("S3", bytes));
  }
  // The end record carries start address 0x00010000, the address of the first data line.
  lines.push_back(record("S7", {0x00, 0x01, 0x00, 0x00}));
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // Every line but the last gets eol; the last gets it only when lastLineEnds is true. With no
    // data lines the text still holds the S0 and S7 records.
    if (i + 1 < lines.size() || lastLineEnds) text += eol;
  }
  return text;
}

std::string MarkerBlockBytes(const std::string& marker, uint32_t size) {
  std::string b(5, '\x02');
  b += static_cast<char>(marker.size());
  b += marker;
  // Size bytes go least significant first: 0x00012345 appends 45 23 01 00.
  for (int i = 0; i < 4; ++i) b += static_cast<char>(size >> (8 * i) & 0xFF);
  return b;
}

}  // namespace zefra::test
