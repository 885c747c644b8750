/*
 * Helpers for names read from settings files and packages. Most do string work only, while the
 * absolute and image paths go through std::filesystem via the platform's UTF-8 conversions.
 */
#include "package/FileNames.h"

#include <algorithm>
#include <filesystem>

#include "core/Platform.h"
#include "core/StoredText.h"

namespace zefra {

std::string FileNameOf(const std::string& path) {
  // Either separator ends the directory part, so "dir\sub/fw.s37" gives "fw.s37". A name without
  // one comes back whole.
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FileTitleOf(const std::string& path) {
  std::string name = FileNameOf(path);
  // Only the last dot counts, so a name that starts with its only dot, such as ".cfg", gives an
  // empty title.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string SafeBaseName(const std::string& stored, const std::string& fallback) {
  std::string name = FileNameOf(stored);
  // "C:fw.s37" names a file on drive C.
  if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
  if (name.empty() || name == "." || name == "..") return fallback;
  return name;
}

std::string ToLowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    // Only the ASCII letters A to Z change, whatever the locale, so bytes of 0x80 and above in
    // UTF-8 names stay as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return s;
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const size_t cut = path.find_last_of("/\\");
#else
  // Here a backslash is an ordinary name character, so only '/' ends the folder.
  const size_t cut = path.rfind('/');
#endif
  // The trailing separator is kept: "dir/fw.s37" gives "dir/".
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string AbsolutePathOf(const std::string& path, const std::string& base) {
  namespace fs = std::filesystem;
  if (path.empty()) return path;
  std::error_code ec;
  fs::path full = platform::PathFromUtf8(path);
  if (!full.is_absolute()) {
    full = base.empty() ? fs::absolute(full, ec) : platform::PathFromUtf8(base) / full;
    // Only fs::absolute sets ec; joining onto a given base cannot fail.
    if (ec) return path;
  }
  fs::path out;
  for (const fs::path& part : full) {
    // An empty element comes from a trailing separator and is dropped with the "." parts, so
    // "/a/./b/" gives "/a/b".
    if (part == "." || part.empty()) continue;
    out /= part;
  }
  return platform::Utf8FromPath(out);
}

std::string ImagePathOf(const std::string& stored, const std::string& settingsDir) {
  // The stored text is converted first, and the absolute check applies to the converted name.
  const std::string name = Utf8FromStored(stored);
  if (name.empty() || settingsDir.empty() || platform::PathFromUtf8(name).is_absolute())
    return name;
  return platform::Utf8FromPath(platform::PathFromUtf8(settingsDir) / platform::PathFromUtf8(name));
}

}  // namespace zefra
