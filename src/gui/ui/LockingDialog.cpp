#include "ui/LockingDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace zefra::gui {

CLockingDialog::CLockingDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // No parent: a child window would be disabled together with the owner it disables.
  setModal(false);
}

CLockingDialog::~CLockingDialog() {
  m_lock.RestoreOwner();
  hide();
}

bool CLockingDialog::Create(QWidget* pParent) {
  m_lock.DisableOwner(pParent);
  QWidget* owner = m_lock.Owner();
  winId();  // the native window exists from here on
  if (owner && owner->windowHandle() && windowHandle())
    windowHandle()->setTransientParent(owner->windowHandle());
  const QRect area = owner && owner->isVisible() ? owner->frameGeometry()
                     : QGuiApplication::primaryScreen()
                         ? QGuiApplication::primaryScreen()->availableGeometry()
                         : QRect(0, 0, 800, 600);
  move(area.center() - rect().center());
  show();
  return true;
}

void CLockingDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace zefra::gui
