/*
 * Takes a lock on the settings file, retrying every 20 ms until waitMs has passed, after which
 * busy_ is set and BusyText names the path. A file that cannot be opened, or a lock error other
 * than would-block or interrupted, leaves no lock and busy_ false.
 */
#include "package/SettingsLock.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/InputFile.h"
#include "core/Platform.h"

namespace zefra {

SettingsLock::SettingsLock(const std::string& path, int waitMs) : path_(path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const int fd = OpenInputFile(path, nullptr);
    if (fd < 0) return;
    const int err = platform::TryLockFile(fd);
    if (err == 0) {
      if (platform::IsSameFile(fd, path)) {
        fd_ = fd;
        return;
      }
      ::close(fd);  // replaced while we waited: lock the file that is there now
      continue;
    }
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
