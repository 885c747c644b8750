#pragma once
// What the shared test fixtures use of POSIX and mingw-w64 lacks. Forced into the Windows
// test build only.
#ifdef __cplusplus
#include <direct.h>
#include <io.h>

#include <cstring>

// A new folder from a pattern ending in XXXXXX; the pattern is changed to its name.
inline char* mkdtemp(char* pattern) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const size_t n = std::strlen(pattern);
    if (n < 6) return nullptr;
    std::memset(pattern + n - 6, 'X', 6);
    if (_mktemp_s(pattern, n + 1) != 0) return nullptr;
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}
#endif
