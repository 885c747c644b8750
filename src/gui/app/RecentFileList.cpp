/*
 * Keeps the recent file list in memory and mirrors it into the profile's Recent File List group as
 * keys File1 to FileN. ReadList binds the profile, and from then on each Add and Remove rewrites
 * the whole group; after Detach, changes stay in memory only. Paths are kept absolute as decoded
 * strings, and Paths and AddPath convert to and from file-system bytes.
 */
#include "app/RecentFileList.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zefra::gui {
namespace {
const char* const kSection = "Recent File List";
}

void CRecentFileList::ReadList(QSettings& profile) {
  m_pProfile = &profile;
  m_entries.clear();
  profile.beginGroup(QLatin1String(kSection));
  // Only File1 up to the list size are read; empty or missing keys are skipped, so a gap leaves no
  // empty entry.
  for (int i = 1; i <= m_nSize; ++i) {
    const QString path = profile.value(QStringLiteral("File%1").arg(i)).toString();
    if (!path.isEmpty()) m_entries << path;
  }
  profile.endGroup();
}

void CRecentFileList::WriteList(QSettings& profile) const {
  profile.beginGroup(QLatin1String(kSection));
  // An empty key clears the whole group first, so a File4 left from a longer list does not
  // survive.
  profile.remove(QString());
  for (int i = 0; i < m_entries.size(); ++i)
    profile.setValue(QStringLiteral("File%1").arg(i + 1), m_entries[i]);
  profile.endGroup();
}

void CRecentFileList::Detach() {
  m_pProfile = nullptr;
  m_entries.clear();
}

void CRecentFileList::Add(const QString& path) {
  // Making the path absolute lets a relative and an absolute name of one file count as one entry;
  // removing it before prepending moves a repeat to the front instead of duplicating it.
  const QString full = QFileInfo(path).absoluteFilePath();
  m_entries.removeAll(full);
  m_entries.prepend(full);
  while (m_entries.size() > m_nSize) m_entries.removeLast();
  Save();
}

void CRecentFileList::Remove(int index) {
  // An index out of range changes nothing, but the list is still written.
  if (index >= 0 && index < m_entries.size()) m_entries.removeAt(index);
  Save();
}

std::vector<std::string> CRecentFileList::Paths() const {
  std::vector<std::string> paths;
  for (const QString& entry : m_entries) paths.push_back(QFile::encodeName(entry).toStdString());
  return paths;
}

void CRecentFileList::AddPath(const std::string& path) {
  Add(QFile::decodeName(QByteArray::fromStdString(path)));
}

void CRecentFileList::Save() const {
  if (m_pProfile) WriteList(*m_pProfile);
}

}  // namespace zefra::gui
