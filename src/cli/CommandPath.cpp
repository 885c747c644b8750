#include "CommandPath.h"

#include <filesystem>

#include "package/FileNames.h"

namespace zefra::cli {

namespace fs = std::filesystem;

std::string AbsolutePath(const std::string& path) { return AbsolutePathOf(path); }

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  if (ea || eb) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  return ca == cb;
}

}  // namespace zefra::cli
