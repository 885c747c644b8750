/*
 * Signs a finished upgrade executable with the external osslsigncode tool and checks that the
 * signature left the package untouched. CheckSigning tests the key files and the program part
 * before anything is built. SignUpgradeExecutable then reads the package back and has the tool
 * write a signed copy beside the output. It reads that copy back and compares it with the
 * original, and only then moves it over the original. Any failure once signing has begun removes
 * both files.
 */
#include "Signing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "ChildProcess.h"
#include "ConsoleFrontEnd.h"
#include "core/InputFile.h"
#include "core/Platform.h"
#include "package/Archive.h"
#include "package/CertificateTable.h"
#include "package/PackageInfo.h"
#include "package/SettingsFile.h"
#include "package/SettingsRecord.h"
#include "package/UpgradePackage.h"

namespace zefra::cli {

const char* const kSigningTool = "osslsigncode";

namespace {

namespace fs = std::filesystem;

bool Readable(const std::string& path, const char* what) {
  std::FILE* f = OpenInputStream(path, nullptr);
  if (!f) {
    TellError(std::string("--sign: cannot read the ") + what + " " + path + ": " +
              std::strerror(errno));
    return false;
  }
  std::fclose(f);
  std::error_code ec;
  // Opening a path does not rule out a directory, so its kind is checked as well.
  if (!fs::is_regular_file(platform::PathFromUtf8(path), ec)) {
    TellError(std::string("--sign: the ") + what + " " + path + " is not a regular file");
    return false;
  }
  return true;
}

// The package of the file: the sizes of its pieces and where the reader's file ends. Nothing
// when it does not read whole.
struct ReadPackage {
  PackageInfo info;
  uint64_t end = 0;  // where the archive ends for the reader: the table's start when signed
};

std::optional<ReadPackage> ReadBack(const std::string& path) {
  Archive ar(path, Archive::Mode::Load);
  ReadPackage r;
  int version = 0;
  SettingsRecord record;
  // Each step depends on the one before: the package start, a nonzero version tag, the settings
  // record of that version, then the package blocks.
  if (!ar.IsOpen() || FindPackageStart(ar, r.info) != PackageStatus::Ok ||
      !ReadVersionTag(ar, version) || version == 0 || !ReadRecordFields(ar, record, version) ||
      ReadPackageBlocks(ar, r.info) != PackageStatus::Ok) {
    return std::nullopt;
  }
  r.end = ar.GetLength();
  return r;
}

// Whether the two files hold the same bytes from `from` up to `to`.
bool SameBytes(const std::string& a, const std::string& b, uint64_t from, uint64_t to) {
  std::ifstream fa(platform::PathFromUtf8(a), std::ios::binary);
  std::ifstream fb(platform::PathFromUtf8(b), std::ios::binary);
  fa.seekg(static_cast<std::streamoff>(from));
  fb.seekg(static_cast<std::streamoff>(from));
  std::vector<char> ba(64 * 1024), bb(64 * 1024);
  for (uint64_t left = to - from; left > 0;) {
    const auto n = static_cast<std::streamsize>(std::min<uint64_t>(left, ba.size()));
    // A short read, as when either file ends before `to`, counts as a difference.
    if (!fa.read(ba.data(), n) || !fb.read(bb.data(), n)) return false;
    if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(n)) != 0) return false;
    left -= static_cast<uint64_t>(n);
  }
  return true;
}

// The tool's first line of complaint, for the person ("Failed to parse PKCS#12 file: F
// (Wrong password?)"): its closing word "Failed" says nothing.
std::string Complaint(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and the bare word Failed are passed over; output with nothing else gives "it
    // failed".
    if (!line.empty() && line != "Failed") return line;
    start = end + 1;
  }
  return "it failed";
}

bool Fail(const std::string& path, const std::string& signedPath, const std::string& why) {
  std::error_code ec;
  // Errors are ignored here: with an empty signedPath, or a file that was never written, the
  // remove just fails into ec.
  fs::remove(platform::PathFromUtf8(signedPath), ec);
  fs::remove(platform::PathFromUtf8(path), ec);
  TellError("signing " + path + " failed: " + why + "; the unsigned file was not kept");
  return false;
}

}  // namespace

bool CheckSigning(const SigningKey& key, const std::string& programPart) {
  if (!Readable(key.certificate, "certificate") || !Readable(key.passwordFile, "password file")) {
    return false;
  }
  std::ifstream program(platform::PathFromUtf8(programPart), std::ios::binary);
  char head[2] = {};
  // Windows programs begin with the two bytes MZ; a file shorter than two bytes is refused the
  // same way.
  if (!program.read(head, 2) || head[0] != 'M' || head[1] != 'Z') {
    TellError("--sign: only a Windows upgrade executable can be signed, and the program part " +
              programPart + " is no Windows program");
    return false;
  }
  return true;
}

bool SignUpgradeExecutable(const std::string& path, const SigningKey& key) {
  const std::optional<ReadPackage> before = ReadBack(path);
  if (!before) return Fail(path, "", "its package does not read");
  {
    Archive ar(path, Archive::Mode::Load);
    // The archive is closed at the end of this block, before the tool opens the file.
    if (FindCertificateTable(ar)) return Fail(path, "", "it is signed already");
  }
  // The tool writes a new file beside the output, which replaces it once checked.
  const std::string signedPath = path + ".signed";
  std::error_code ec;
  // A stale signed copy from an earlier run is removed first, so a tool that exits with 0 but
  // writes nothing fails the read back.
  fs::remove(platform::PathFromUtf8(signedPath), ec);
  std::string output;
  const int status = RunProgram({kSigningTool, "sign", "-pkcs12", key.certificate, "-readpass",
                                 key.passwordFile, "-h", "sha256", "-n", "Zefra firmware upgrade",
                                 "-in", path, "-out", signedPath},
                                output);
  if (status == -1) {
    return Fail(path, signedPath,
                std::string(kSigningTool) + " could not be started (" + output +
                    "); it is Debian's package osslsigncode");
  }
  if (status != 0) {
    return Fail(path, signedPath, std::string(kSigningTool) + ": " + Complaint(output));
  }
  // The signature goes behind the package and leaves every byte of it as it was.
  const std::optional<ReadPackage> after = ReadBack(signedPath);
  // The signed copy is refused when its package does not read, when nothing follows the package
  // end, when the package total changed, or when any byte from m_nExeSize up to the old package
  // end differs.
  if (!after || after->end == fs::file_size(platform::PathFromUtf8(signedPath), ec) ||
      after->info.m_nPackageTotal != before->info.m_nPackageTotal ||
      !SameBytes(path, signedPath, before->info.m_nExeSize, before->end)) {
    return Fail(path, signedPath, "the signed file does not hold the package as it was built");
  }
  // The signed copy takes the original's permissions before it replaces it.
  fs::permissions(platform::PathFromUtf8(signedPath), fs::status(platform::PathFromUtf8(path), ec).permissions(), ec);
  if (!platform::MoveIntoPlace(signedPath, path)) {
    return Fail(path, signedPath, std::strerror(errno));
  }
  return true;
}

}  // namespace zefra::cli
