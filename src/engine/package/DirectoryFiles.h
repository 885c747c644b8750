#pragma once
#include <string>
#include <vector>

namespace zefra {

// Whether name matches the wildcard pattern ('*' any run, '?' one character), letter case
// ignored as the file dialogs of the settings' home system do.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

// The names of the ordinary files of dir ("" for the current directory) matching pattern
// ("*.s37", "*"), sorted with letter case ignored. The names are the file system's bytes.
std::vector<std::string> OrdinaryFiles(const std::string& dir, const std::string& pattern);

}  // namespace zefra
