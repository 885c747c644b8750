#pragma once
#include <string>

namespace zefra {

// Both names lead to one existing file: symbolic links followed, compared by device and
// inode, so neither spelling, links nor ".." hide it. False when either does not exist.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace zefra
