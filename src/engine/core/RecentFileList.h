#pragma once
#include <string>
#include <vector>

namespace zefra {

// The recently-used file list of the per-user profile (4 entries, newest first), as a front
// end keeps it (registry, settings file). The document commands decide what joins and leaves
// it; the front end stores it and shows it in the File menu.
class RecentFileList {
 public:
  virtual ~RecentFileList() = default;
  // The paths, newest first, as the file system's bytes (UTF-8 on Windows).
  virtual std::vector<std::string> Paths() const = 0;
  // Puts the absolute path first; an entry already there moves up; the oldest beyond the
  // list's size goes.
  virtual void AddPath(const std::string& path) = 0;
  virtual void RemovePath(int index) = 0;
};

// A list kept in memory only (tests, a profile that cannot be written).
class MemoryRecentFileList : public RecentFileList {
 public:
  explicit MemoryRecentFileList(int size = 4) : m_nSize(size) {}
  std::vector<std::string> Paths() const override { return m_paths; }
  void AddPath(const std::string& path) override;
  void RemovePath(int index) override;

 private:
  int m_nSize;
  std::vector<std::string> m_paths;
};

}  // namespace zefra
