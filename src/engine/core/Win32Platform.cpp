#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "core/Platform.h"

namespace zefra::platform {

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                      nullptr, nullptr);
  return narrow;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

std::string RunningProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Utf8FromWide(path);
    }
    path.resize(path.size() * 2);  // cut short: a longer buffer
  }
}

bool MayReadWrite(const std::string& path) {
  return _waccess(WideFromUtf8(path).c_str(), 06) == 0;
}

bool MayCreateIn(const std::string& folder) {
  return _waccess(WideFromUtf8(folder).c_str(), 02) == 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

int MakeTempFile(std::string& pattern) {
  // mingw-w64's mkstemp() denies every other open of the file while it is open.
  const std::string base = pattern;
  for (int attempt = 0; attempt < 100; ++attempt) {
    pattern = base;
    if (_mktemp_s(pattern.data(), pattern.size() + 1) != 0) return -1;
    int fd = -1;
    const errno_t e = _wsopen_s(&fd, WideFromUtf8(pattern).c_str(),
                                _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                                _S_IREAD | _S_IWRITE);
    if (e == 0) return fd;
    if (e != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool SyncFile(std::FILE* f) { return _commit(_fileno(f)) == 0; }

bool SetFileMode(std::FILE*, unsigned) { return true; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

}  // namespace zefra::platform
