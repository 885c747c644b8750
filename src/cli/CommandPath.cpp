#include "CommandPath.h"

#include <filesystem>

#include "core/Platform.h"
#include "package/FileNames.h"

namespace zefra::cli {

namespace fs = std::filesystem;

std::string AbsolutePath(const std::string& path) { return AbsolutePathOf(path); }

bool SameFile(const std::string& a, const std::string& b) {
  // The platform's own identity check is tried first; the path comparison below covers the cases
  // it does not confirm.
  if (platform::IsSameFile(a, b)) return true;
  const fs::path pa = platform::PathFromUtf8(a), pb = platform::PathFromUtf8(b);
  std::error_code ea, eb;
  // weakly_canonical resolves links and ".." on the part that exists and normalizes the rest; if
  // either call fails, a lexical comparison is used, under which "a/../b" and "b" are the same.
  const fs::path ca = fs::weakly_canonical(pa, ea), cb = fs::weakly_canonical(pb, eb);
  if (ea || eb) return pa.lexically_normal() == pb.lexically_normal();
  return ca == cb;
}

}  // namespace zefra::cli
