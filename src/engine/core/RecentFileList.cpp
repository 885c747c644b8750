/*
 * Keeps recent paths in memory, newest first: adding removes every equal entry, inserts at the
 * front and trims to the size; removing ignores out-of-range indexes.
 */
#include "core/RecentFileList.h"

#include <algorithm>

namespace zefra {

void MemoryRecentFileList::AddPath(const std::string& path) {
  m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
  m_paths.insert(m_paths.begin(), path);
  if (static_cast<int>(m_paths.size()) > m_nSize) m_paths.resize(static_cast<size_t>(m_nSize));
}

void MemoryRecentFileList::RemovePath(int index) {
  if (index >= 0 && index < static_cast<int>(m_paths.size()))
    m_paths.erase(m_paths.begin() + index);
}

}  // namespace zefra
