#pragma once
#include <string>

namespace zefra {

// Keeps the writes of one settings file by several programs apart: a lock (flock) on the
// file, held from before the record is read until the new file has replaced it, so that no
// other program's change falls in between and is lost. A save replaces the file, so a lock
// granted on a file that is no longer at the path is taken again on the one that is.
class SettingsLock {
 public:
  // Waits up to waitMs for another program's lock to be let go. A file that does not exist
  // or cannot be opened needs no lock (reading or writing it tells what is wrong).
  explicit SettingsLock(const std::string& path, int waitMs = kDefaultWaitMs);
  ~SettingsLock();
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

  // Another program held the lock for the whole wait.
  bool Busy() const { return busy_; }
  // "PATH is being changed by another program"
  std::string BusyText() const;

  static constexpr int kDefaultWaitMs = 2000;

 private:
  std::string path_;
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace zefra
