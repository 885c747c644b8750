#pragma once
#include <QString>
#include <QStringList>

#include "core/RecentFileList.h"

class QSettings;

namespace zefra::gui {

// The recently-used file list of the per-user profile, newest first. The document commands
// of the engine decide what joins and leaves it (as file-system bytes); the File menu shows
// the names decoded.
class CRecentFileList : public RecentFileList {
 public:
  explicit CRecentFileList(int nSize = 4) : m_nSize(nSize) {}

  // Reads the list from the profile, which then keeps every change.
  void ReadList(QSettings& profile);
  void WriteList(QSettings& profile) const;
  // An empty list that keeps nothing in the profile.
  void Detach();
  void Add(const QString& path);
  void Remove(int index);
  const QStringList& Entries() const { return m_entries; }
  int Size() const { return m_nSize; }

  std::vector<std::string> Paths() const override;
  void AddPath(const std::string& path) override;
  void RemovePath(int index) override { Remove(index); }

 private:
  void Save() const;

  int m_nSize;
  QStringList m_entries;
  QSettings* m_pProfile = nullptr;
};

}  // namespace zefra::gui
