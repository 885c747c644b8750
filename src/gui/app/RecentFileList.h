#pragma once
#include <QString>
#include <QStringList>

class QSettings;

namespace zefra::gui {

// The recently-used file list of the per-user profile, newest first.
class CRecentFileList {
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

 private:
  void Save() const;

  int m_nSize;
  QStringList m_entries;
  QSettings* m_pProfile = nullptr;
};

}  // namespace zefra::gui
