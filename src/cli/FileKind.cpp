/*
 * Tells what a file holds from its content, for a message after a command could not use it.
 * KindOfFile checks in a fixed order (folder, readable, empty, settings tag, upgrade package,
 * program header, S-record first line), and the first match wins. TellFileKind turns the kind and
 * the use the command expected into one line on the error stream, or says nothing when that adds
 * nothing.
 */
#include "FileKind.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/Platform.h"
#include "ConsoleFrontEnd.h"
#include "core/InputFile.h"
#include "package/Archive.h"
#include "package/SettingsFile.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

bool LooksLikeUpgradeExecutable(const std::string& path) {
  Archive ar(path, Archive::Mode::Load);
  if (!ar.IsOpen()) return false;
  std::string found;
  uint32_t number = 0;
  // Only a found marker counts; a file that cannot be opened, or any other scan result, is not a
  // package.
  return ScanForMarker(ar, {CZefraDoc::kMarkerExeEnd}, found, number) == ScanResult::Found;
}

namespace {

// "S" and a record type, then hex digits to the line's end (blanks and CR tolerated).
bool IsSRecordLine(const std::string& line) {
  // Only trailing blanks, tabs and CR are cut. At least four characters must remain, and every one
  // after "S" and its digit must be a hex digit, as in "S1130000".
  size_t end = line.find_last_not_of(" \t\r");
  if (end == std::string::npos || end < 3) return false;
  if (line[0] != 'S' || !std::isdigit(static_cast<unsigned char>(line[1]))) return false;
  for (size_t i = 2; i <= end; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
  }
  return true;
}

}  // namespace

FileKind KindOfFile(const std::string& path) {
  platform::FileFacts facts;
  if (platform::FactsOf(path, facts) && facts.directory) return FileKind::Folder;
  std::FILE* in = OpenInputStream(path, nullptr);
  if (!in) return FileKind::Unreadable;
  std::string head(256, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), in));
  std::fclose(in);
  if (head.empty()) return FileKind::Empty;
  // The first byte must be 34, and the 34 bytes after it must be a version tag that
  // MatchVersionTag accepts.
  if (static_cast<unsigned char>(head[0]) == 34 && head.size() >= 35 &&
      MatchVersionTag(head.substr(1, 34)) != 0)
    return FileKind::Settings;
  // This is checked before the program headers, so a program carrying a package is UpgradePackage,
  // not Program.
  if (LooksLikeUpgradeExecutable(path)) return FileKind::UpgradePackage;
  if (head.compare(0, 4, "\x7f" "ELF") == 0 || head.compare(0, 2, "MZ") == 0)
    return FileKind::Program;
  // With no line end in the first 256 bytes, the whole head is tested as one line.
  if (IsSRecordLine(head.substr(0, head.find('\n')))) return FileKind::SRecordImage;
  return FileKind::Other;
}

void TellFileKind(const std::string& shownName, const std::string& path, FileUse expected) {
  const FileKind kind = KindOfFile(path);
  if (kind == FileKind::Unreadable) return;  // the message named the system's reason
  // A package was found but did not read: the fault is the package's, not a piece's.
  if (kind == FileKind::UpgradePackage && expected != FileUse::Settings) {
    TellError(shownName + " holds a damaged upgrade package");
    return;
  }
  if (kind == FileKind::Folder) {
    TellError(shownName + " is a folder, not " +
              (expected == FileUse::Package ? "an upgrade executable"
               : expected == FileUse::Settings ? "a settings file"
                                               : "a settings file or upgrade executable"));
    return;
  }
  std::string what;
  if (expected == FileUse::Package) {
    what = "holds no upgrade package";
    if (kind == FileKind::Settings) what += " (it is a Zefra settings file)";
    if (kind == FileKind::SRecordImage) what += " (it is an S-record image)";
    if (kind == FileKind::Empty) what += " (it is empty)";
  } else {
    // A settings file given where a settings file could be used needs no further line.
    if (kind == FileKind::Settings) return;
    const std::string wanted =
        expected == FileUse::Settings ? "a settings file" : "a settings file or upgrade executable";
    switch (kind) {
      case FileKind::Empty: what = "is empty, not " + wanted; break;
      case FileKind::UpgradePackage: what = "is an upgrade executable, not " + wanted; break;
      case FileKind::SRecordImage: what = "is an S-record image, not " + wanted; break;
      case FileKind::Program: what = "is a program without an upgrade package, not " + wanted; break;
      default:
        what = expected == FileUse::Settings ? "is not a Zefra settings file"
                                             : "is not a Zefra settings file or upgrade executable";
    }
  }
  TellError(shownName + " " + what);
}

}  // namespace zefra::cli
