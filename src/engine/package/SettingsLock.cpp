#include "package/SettingsLock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/InputFile.h"

namespace zefra {

namespace {

// Whether the path still names the file open at fd.
bool StillAtPath(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

SettingsLock::SettingsLock(const std::string& path, int waitMs) : path_(path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const int fd = OpenInputFile(path, nullptr);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (StillAtPath(fd, path)) {
        fd_ = fd;
        return;
      }
      ::close(fd);  // replaced while we waited: lock the file that is there now
      continue;
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK && err != EINTR) return;  // no locks here (some network folders)
    if (std::chrono::steady_clock::now() >= deadline) {
      busy_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

SettingsLock::~SettingsLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SettingsLock::BusyText() const {
  return path_ + " is being changed by another program";
}

}  // namespace zefra
