#pragma once
#include <QPointer>
#include <QWidget>

namespace zefra::gui {

// A modeless window that keeps its owner disabled while it exists, so that nothing else can
// be started meanwhile. The owner is enabled again only if this lock disabled it.
class COwnerLock {
 public:
  COwnerLock() = default;
  ~COwnerLock() { RestoreOwner(); }
  COwnerLock(const COwnerLock&) = delete;
  COwnerLock& operator=(const COwnerLock&) = delete;

  // Finds the owner (the top-level window of pParent, or the main window) and disables it if
  // it is enabled.
  void DisableOwner(QWidget* pParent);
  void RestoreOwner();
  QWidget* Owner() const { return m_pOwner.data(); }
  bool OwnerDisabled() const { return m_bOwnerDisabled != 0; }

 private:
  QPointer<QWidget> m_pOwner;
  int m_bOwnerDisabled = 0;
};

}  // namespace zefra::gui
