#pragma once
#include <string>

namespace zefra::cli {

// An upgrade executable is told from a settings file by content: the package start block.
bool LooksLikeUpgradeExecutable(const std::string& path);

// What a file holds, as far as its first bytes tell.
enum class FileKind {
  Unreadable,
  Folder,
  Empty,
  Settings,        // begins with a settings version tag
  UpgradePackage,  // has the package start block
  SRecordImage,    // a Motorola S-record text
  Program,         // a program file without a package
  Other,
};
FileKind KindOfFile(const std::string& path);

// What a command expected the file to be.
enum class FileUse { Settings, Package, SettingsOrPackage };

// After the program's own message about a file it could not use: one line on the terminal
// that names the file (as it was given) and what it is, when that is not what was expected.
void TellFileKind(const std::string& shownName, const std::string& path, FileUse expected);

}  // namespace zefra::cli
