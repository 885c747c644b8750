/*
 * Builds the probe-wait dialog with a centred message and a Cancel button. Every way of dismissing
 * it (the button, Escape through reject, the close button through closeEvent, or CloseRequested)
 * ends in a one-time Cancel. That Cancel only sets m_bCancelled, changes the text and disables the
 * button, and the window stays open. CloseRequested runs Cancel first, so its closing message
 * replaces the stopping one.
 */
#include "ui/SystemConfigDlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "ui/DialogUnits.h"

namespace zefra::gui {

CSystemConfigDlg::CSystemConfigDlg() {
  setObjectName(QStringLiteral("SystemConfig139"));
  setWindowTitle(QStringLiteral("Getting System Configuration..."));
  const DialogUnits du(font());
  m_pText =
      new QLabel(QStringLiteral("Reading system configuration information, Please Wait..."), this);
  m_pText->setObjectName(QStringLiteral("Control1010"));
  DialogUnits::PlaceText(m_pText, du.Rect(42, 43, 178, 8));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  // The object name "2" lets Cancel find this button again through findChild without keeping a
  // member for it.
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(du.Rect(106, 68, 50, 14));
  connect(cancel, &QPushButton::clicked, this, &CSystemConfigDlg::Cancel);
  DialogUnits::GrowToFit(this, du.Size(262, 95));
  // The template centres its text; the texts that replace it are longer and stay centred
  // across the whole window.
  const int margin = du.Rect(8, 0, 0, 0).x();
  m_pText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_pText->setGeometry(margin, m_pText->y(), width() - 2 * margin, m_pText->height());
  // Recentres the button on the width GrowToFit may have widened the window to.
  cancel->move((width() - cancel->width()) / 2, cancel->y());
}

QString CSystemConfigDlg::Text() const { return m_pText->text(); }

void CSystemConfigDlg::Cancel() {
  // Every Escape or close click after the first does nothing.
  if (m_bCancelled) return;
  m_bCancelled = true;
  m_pText->setText(QStringLiteral("Stopping when the port being probed has answered..."));
  if (auto* cancel = findChild<QPushButton*>(QStringLiteral("2"))) cancel->setEnabled(false);
}

void CSystemConfigDlg::CloseRequested() {
  Cancel();
  m_pText->setText(
      QStringLiteral("Zefra will close when the probe of the current port has ended..."));
}

void CSystemConfigDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; only the cancel state changes.
  event->ignore();
  Cancel();
}

}  // namespace zefra::gui
