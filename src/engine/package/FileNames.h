#pragma once
#include <string>

namespace zefra {

// The name without its directory. Both '/' and '\\' end a directory part: names stored in
// settings files and packages may come from a Windows builder.
std::string FileNameOf(const std::string& path);

// The name without directory and without its last extension ("a/Update.EXE" -> "Update",
// "zefra.exe.exe" -> "zefra.exe").
std::string FileTitleOf(const std::string& path);

// A name stored in a package, reduced to a plain file name that can only land in the
// directory it is written to: directory parts (and a drive) removed; "", "." and ".." give
// `fallback`.
std::string SafeBaseName(const std::string& stored, const std::string& fallback);

// The folder part of a path with its trailing separator ("" for a bare name).
std::string FolderOf(const std::string& path);

std::string ToLowerAscii(std::string s);

// The name as an absolute path: `base` (by default the current directory) in front of a
// relative name. "." and repeated separators go; ".." stays, for the system to resolve: behind
// a symbolic link it leads out of the link's target, not back to where the link stands.
std::string AbsolutePathOf(const std::string& path, const std::string& base = std::string());

// The file an image name of the settings means: the stored text as the system's name, a
// relative one in `settingsDir` when that is known.
std::string ImagePathOf(const std::string& stored, const std::string& settingsDir);

}  // namespace zefra
