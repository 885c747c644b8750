#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "core/InputFile.h"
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

std::filesystem::path PathFromUtf8(const std::string& name) {
  return std::filesystem::path(WideFromUtf8(name));
}

std::string Utf8FromPath(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

std::string CurrentFolder() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring dir(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, dir.data());
  if (got == 0 || got >= n) return {};
  dir.resize(got);
  return Utf8FromWide(dir);
}

bool ChangeFolder(const std::string& folder) {
  return SetCurrentDirectoryW(WideFromUtf8(folder).c_str()) != 0;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

std::string Environment(const char* name) {
  const std::wstring wideName = WideFromUtf8(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (got >= size) return {};  // changed meanwhile
  value.resize(got);
  return Utf8FromWide(value);
}

namespace {

// Ended by its destructor when the program ends, as every begun period must be.
struct FinePeriod {
  FinePeriod() : held(timeBeginPeriod(1) == TIMERR_NOERROR) {}
  ~FinePeriod() {
    if (held) timeEndPeriod(1);
  }
  FinePeriod(const FinePeriod&) = delete;
  FinePeriod& operator=(const FinePeriod&) = delete;
  const bool held;
};

}  // namespace

void HoldFineTimer() { static const FinePeriod period; }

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

namespace {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

bool MayReadWrite(const std::string& path) {
  const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return false;
  }
  CloseHandle(h);
  return true;
}

bool MayCreateIn(const std::string& folder) {
  const std::wstring base = WideFromUtf8(folder.empty() ? "." : folder) + L"\\.zefra-";
  for (unsigned n = 0; n < 100; ++n) {
    const std::wstring name = base + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount() + n) + L".tmp";
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) {
      errno = ErrnoOf(GetLastError());
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

// The library's wide calls take a folder named with a separator at its end, as _wstat does not.
bool FactsOf(const std::string& name, FileFacts& facts) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(PathFromUtf8(name), ec);
  if (ec || !std::filesystem::exists(st)) {
    errno = ENOENT;
    return false;
  }
  facts.regular = std::filesystem::is_regular_file(st);
  facts.directory = std::filesystem::is_directory(st);
  facts.mode = static_cast<unsigned>(st.permissions()) & 07777;
  return true;
}

bool IsReadOnlyFile(const std::string& name, const FileFacts&) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool RemoveFile(const char* name) { return _wunlink(WideFromUtf8(name).c_str()) == 0; }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

int MakeTempFile(std::string& pattern) {
  // mingw-w64's mkstemp() denies every other open of the file while it is open. The letters
  // are chosen in UTF-16: _mktemp_s would read a UTF-8 name in the ANSI code page, where a
  // double-byte one takes some of its bytes for lead bytes.
  const std::wstring base = WideFromUtf8(pattern);
  constexpr size_t kLetters = 6;
  if (base.size() < kLetters || pattern.size() < kLetters) {
    errno = EINVAL;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = base;
    if (_wmktemp_s(name.data(), name.size() + 1) != 0) return -1;
    int fd = -1;
    const errno_t e = _wsopen_s(&fd, name.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY,
                                _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (e == 0) {
      // In place: the pending-file list holds the pattern's own characters.
      for (size_t i = 1; i <= kLetters; ++i)
        pattern[pattern.size() - i] = static_cast<char>(name[name.size() - i]);
      return fd;
    }
    if (e != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool SyncFile(std::FILE* f) { return _commit(_fileno(f)) == 0; }

bool SetFileMode(std::FILE*, unsigned) { return true; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = WideFromUtf8(from);
  const std::wstring wideTo = WideFromUtf8(to);
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // A file still open (a settings file under its own lock while it is saved) cannot be moved
  // over; it can be replaced.
  if (GetLastError() == ERROR_ACCESS_DENIED &&
      ReplaceFileW(wideTo.c_str(), wideFrom.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr))
    return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

// 255 UTF-16 units on every file system Windows writes; as UTF-8 bytes at least that.
long NameMaxIn(const std::string&) { return 255; }

int OpenRegularFile(const std::string& path, int* error) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = EISDIR;
    return -1;
  }
  // Shared for deleting too, as a file open on Linux is: a settings file is written beside
  // itself and moved into place while its lock (this open) holds it, which a share without
  // delete refuses ("Permission denied").
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = ErrnoOf(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    *error = EMFILE;
    return -1;
  }
  // A device or pipe opens without waiting here; only reading it could wait.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
    _close(fd);
    *error = kNotRegularFile;
    return -1;
  }
  return fd;
}

namespace {

// The lock is a byte far past any end of file: the whole file stays readable by others,
// as with a Linux lock, while a second locker is refused.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

}  // namespace

int TryLockFile(int fd) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)),
                 LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return 0;
  return GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING
             ? EWOULDBLOCK
             : ENOLCK;
}

// Ports are handles there, which have no such per-process limit.
void RaiseOpenFileLimit() {}

namespace {

// The file's identity: its volume and its index on that volume.
bool IdentityOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
}

bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool ok = IdentityOf(h, info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return ok;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool IsSameFile(int fd, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION held{}, named{};
  return IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), held) &&
         IdentityOf(path, named) && SameIdentity(held, named);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return IdentityOf(a, first) && IdentityOf(b, second) && SameIdentity(first, second);
}

namespace {

void (*g_cleanup)() = nullptr;

// Runs on a thread of its own; handlers installed later (the console front end's Ctrl-C)
// are asked first and may keep the program running.
BOOL WINAPI CleanUpAndEnd(DWORD) {
  g_cleanup();
  return FALSE;  // the next handler, in the end the system's: the program ends
}

}  // namespace

// No file-size limit signal exists here: a write past the disk's room fails with an error.
void CleanUpOnEnd(void (*cleanup)()) {
  g_cleanup = cleanup;
  SetConsoleCtrlHandler(CleanUpAndEnd, TRUE);
}

std::vector<std::string> RegularFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::wstring pattern = WideFromUtf8(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
    names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace zefra::platform
