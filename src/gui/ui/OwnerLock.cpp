/*
 * Disables the owner's top-level window and enables it again only if this lock was the one that
 * disabled it, tracked by m_bOwnerDisabled.
 */
#include "ui/OwnerLock.h"

#include "ui/MainWindow.h"

namespace zefra::gui {

void COwnerLock::DisableOwner(QWidget* pParent) {
  m_pOwner = pParent ? pParent->window() : MainWindow();
  if (m_pOwner && m_pOwner->isEnabled()) {
    m_pOwner->setEnabled(false);
    m_bOwnerDisabled = 1;
  }
}

void COwnerLock::RestoreOwner() {
  if (m_bOwnerDisabled && m_pOwner) m_pOwner->setEnabled(true);
  m_bOwnerDisabled = 0;
}

}  // namespace zefra::gui
