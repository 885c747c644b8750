#pragma once
#include <QDialog>

#include "ui/OwnerLock.h"

namespace zefra::gui {

// A modeless window without buttons that the person cannot close: no close button or system
// menu, Escape and close requests absorbed. Its owner stays disabled while it is shown; the
// destructor enables the owner again and removes the window.
class CLockingDialog : public QDialog {
  Q_OBJECT
 public:
  ~CLockingDialog() override;

  // Disables the owner, then shows the window centred over it.
  bool Create(QWidget* pParent);
  void RestoreOwner() { m_lock.RestoreOwner(); }
  QWidget* Owner() const { return m_lock.Owner(); }

 protected:
  CLockingDialog();
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

 private:
  COwnerLock m_lock;
};

}  // namespace zefra::gui
