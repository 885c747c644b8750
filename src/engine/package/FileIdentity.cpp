#include "package/FileIdentity.h"

#include <filesystem>

namespace zefra {

bool IsSameFile(const std::string& a, const std::string& b) {
  // Device and inode on POSIX, the volume's file index on Windows (where stat has no inode).
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace zefra
