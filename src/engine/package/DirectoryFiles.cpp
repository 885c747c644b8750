/*
 * Lists the regular files of a directory whose names match a wildcard, letter case ignored, and
 * sorts them with case ignored.
 */
#include "package/DirectoryFiles.h"

#include <algorithm>
#include <cctype>

#include "core/Platform.h"
#include "package/FileNames.h"

namespace zefra {

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  // Greedy with one backtrack point: the last '*' seen.
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  // Example "*.s37" against "a.s37": '*' records star 0 and resume 0, then '.' fails on 'a', so
  // the star takes one more character (n = 1) and the rest matches. Each retry grows what the last
  // star absorbs by one.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> OrdinaryFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  for (std::string& name : platform::RegularFileNames(dir))
    if (MatchesWildcard(pattern, name)) names.push_back(std::move(name));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = ToLowerAscii(a), lb = ToLowerAscii(b);
    // Names equal but for case, such as "A.s37" and "a.s37", fall back to byte order, so their
    // order is fixed.
    return la != lb ? la < lb : a < b;
  });
  return names;
}

}  // namespace zefra
