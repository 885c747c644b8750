#pragma once
#include <string>
#include <vector>

#include "core/RecentFileList.h"

namespace zefra::win32 {

// The recently-used settings files of the per-user profile: the values File1 to File4 of
// HKEY_CURRENT_USER\Software\Korvo\Zefra\Recent File List, newest first, kept in memory and
// written back at every change. A profile that cannot be written keeps the list for this run.
class RegistryRecentFiles : public RecentFileList {
 public:
  explicit RegistryRecentFiles(std::wstring key = L"Software\\Korvo\\Zefra\\Recent File List");
  std::vector<std::string> Paths() const override { return m_list.Paths(); }
  void AddPath(const std::string& path) override;
  void RemovePath(int index) override;

 private:
  void Load();
  void Store() const;

  std::wstring m_key;
  MemoryRecentFileList m_list;
};

}  // namespace zefra::win32
