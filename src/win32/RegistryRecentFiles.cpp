/*
 * Keeps the recent-file list in memory and mirrors it into numbered string values under a key of
 * HKEY_CURRENT_USER. The constructor reads the values once. Each AddPath or RemovePath changes the
 * memory list and then rewrites every slot, so the registry follows the list's order.
 */
#include "RegistryRecentFiles.h"

#include <windows.h>

#include "core/Platform.h"
#include "run/CommandIds.h"

namespace zefra::win32 {
namespace {

// Index 0 gives "File1" and index 3 gives "File4".
std::wstring ValueName(int i) { return L"File" + std::to_wstring(i + 1); }

}  // namespace

RegistryRecentFiles::RegistryRecentFiles(std::wstring key)
    : m_key(std::move(key)), m_list(kRecentFileCount) {
  Load();
}

void RegistryRecentFiles::Load() {
  HKEY key = nullptr;
  // Without the key, the list starts empty.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> paths;
  for (int i = 0; i < kRecentFileCount; ++i) {
    wchar_t value[32768] = {};
    // One wchar_t is held back, so a value stored without a terminator still ends at the zeroed
    // last character.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    // Only non-empty REG_SZ values count. Gaps are skipped, so File1 and File3 alone give two
    // entries.
    if (RegQueryValueExW(key, ValueName(i).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ && value[0])
      paths.push_back(platform::Utf8FromWide(value));
  }
  RegCloseKey(key);
  // Added oldest first, so that the newest ends on top.
  for (auto p = paths.rbegin(); p != paths.rend(); ++p) m_list.AddPath(*p);
}

void RegistryRecentFiles::Store() const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  const std::vector<std::string> paths = m_list.Paths();
  // Slots past the list's end are deleted, so a shortened list leaves no stale values.
  for (int i = 0; i < kRecentFileCount; ++i) {
    if (i < static_cast<int>(paths.size())) {
      const std::wstring value = platform::WideFromUtf8(paths[static_cast<size_t>(i)]);
      // The byte count includes the terminating null.
      RegSetValueExW(key, ValueName(i).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteValueW(key, ValueName(i).c_str());
    }
  }
  RegCloseKey(key);
}

void RegistryRecentFiles::AddPath(const std::string& path) {
  m_list.AddPath(path);
  // A failed write is not reported, and the memory list keeps the change.
  Store();
}

void RegistryRecentFiles::RemovePath(int index) {
  m_list.RemovePath(index);
  Store();
}

}  // namespace zefra::win32
