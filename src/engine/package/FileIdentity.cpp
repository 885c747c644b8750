#include "package/FileIdentity.h"

#include "core/Platform.h"

namespace zefra {

bool IsSameFile(const std::string& a, const std::string& b) {
  // Not std::filesystem::equivalent: with mingw-w64 it takes the name in the ANSI code page,
  // and it tells two spellings of one program file apart.
  return platform::IsSameFile(a, b);
}

}  // namespace zefra
