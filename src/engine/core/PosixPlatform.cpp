/*
 * Implements the platform layer on POSIX, where names are used as their raw bytes, so path
 * conversion is the identity. Most calls map onto one system call and leave errno as the reason.
 * OpenRegularFile checks the file kind without blocking, and CleanUpOnEnd installs one-shot
 * handlers that run the cleanup, then end the process by the default action.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/InputFile.h"
#include "core/Platform.h"

namespace zefra::platform {

std::filesystem::path PathFromUtf8(const std::string& name) { return std::filesystem::path(name); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  // The error_code form turns a failure into an empty name instead of an exception.
  return ec ? std::string() : dir.string();
}

bool ChangeFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void HoldFineTimer() {}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  // localtime_r fills a local copy, so calls from several threads do not share the static buffer
  // of localtime.
  localtime_r(&t, &local);
  return local;
}

std::string RunningProgramPath() {
  std::error_code ec;
  // /proc/self/exe links to the running program on Linux; where it is missing the error gives an
  // empty name.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

bool MayReadWrite(const std::string& path) {
  // AT_EACCESS checks with the effective ids, as an open would, rather than the real ones.
  return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

bool MayCreateIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

bool FactsOf(const std::string& name, FileFacts& facts) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  facts.regular = S_ISREG(st.st_mode);
  facts.directory = S_ISDIR(st.st_mode);
  facts.mode = st.st_mode & 07777;
  return true;
}

bool IsReadOnlyFile(const std::string& name, const FileFacts& facts) {
  // No write bit for anyone counts as read-only even for root; otherwise only an EACCES or EROFS
  // refusal from access() means read-only.
  if ((facts.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::access(name.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

bool RemoveFile(const char* name) { return ::unlink(name) == 0; }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

// mkstemp replaces the XXXXXX in the string's own buffer, so pattern holds the new name
// afterwards.
int MakeTempFile(std::string& pattern) { return ::mkstemp(pattern.data()); }

bool SyncFile(std::FILE* f) { return ::fsync(::fileno(f)) == 0; }

bool SetFileMode(std::FILE* f, unsigned mode) {
  return ::fchmod(::fileno(f), static_cast<mode_t>(mode & 07777)) == 0;
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // The new directory entry reaches the disk too; a failure here loses nothing written.
  const std::string dir = std::filesystem::path(to).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

long NameMaxIn(const std::string& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  // When pathconf cannot tell (it returns -1), 255 bytes is assumed.
  return limit > 0 ? limit : 255;
}

int OpenRegularFile(const std::string& path, int* error) {
  int err = 0;
  // O_NONBLOCK lets a FIFO or device open without waiting; O_NOCTTY keeps a terminal from becoming
  // the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    err = errno;
  } else if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = kNotRegularFile;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err != 0) {
    if (fd >= 0) ::close(fd);
    *error = err;
    return -1;
  }
  return fd;
}

int TryLockFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

void RaiseOpenFileLimit() {
  struct rlimit limit {};
  // Nothing changes when the limits cannot be read or the soft limit already equals the hard one.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);  // refused: the probe makes do with what it has
}

bool IsSameFile(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

void (*g_cleanup)() = nullptr;

// Runs inside the signal handler, so the cleanup must itself be async-signal-safe.
extern "C" void CleanUpAndEnd(int sig) {
  g_cleanup();
  // SA_RESETHAND has put the default action back.
  ::raise(sig);
}

}  // namespace

void CleanUpOnEnd(void (*cleanup)()) {
  g_cleanup = cleanup;
  ::signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal already ignored, as SIGHUP is under nohup, stays ignored.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = CleanUpAndEnd;
    // The default action is back on entry, so the re-raise in CleanUpAndEnd ends the process and a
    // second signal is not caught.
    act.sa_flags = SA_RESETHAND;
    sigemptyset(&act.sa_mask);
    ::sigaction(sig, &act, nullptr);
  }
}

std::vector<std::string> RegularFileNames(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // An unreadable folder or a failed step ends the listing with the names gathered so far.
  for (fs::directory_iterator it(PathFromUtf8(folder.empty() ? "." : folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.push_back(Utf8FromPath(it->path().filename()));
  }
  return names;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // Any stat error other than ENOENT, such as EACCES, still counts as existing.
  return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace zefra::platform
