#include "ui/UpgradeProgressWnd.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "ui/DialogUnits.h"

namespace zefra::gui {

CUpgradeProgressWnd::CUpgradeProgressWnd(const QString& caption) {
  setObjectName(QStringLiteral("UpgradeProgress102"));
  setWindowTitle(caption);
  const DialogUnits du(font());

  m_pStatus = new QLabel(QStringLiteral("This is the status information line"), this);
  m_pStatus->setObjectName(QStringLiteral("Control1005"));
  DialogUnits::PlaceText(m_pStatus, du.Rect(5, 3, 181, 8));

  m_pPercent = new QLabel(QStringLiteral(" 0 %"), this);
  m_pPercent->setObjectName(QStringLiteral("Control1004"));
  // Room for the widest text it shows, not only for the first.
  QRect percent = du.Rect(85, 14, 18, 8);
  percent.setWidth(std::max(percent.width(), m_pPercent->fontMetrics().horizontalAdvance(
                                                 QStringLiteral("100%")) +
                                                 m_pPercent->fontMetrics().averageCharWidth()));
  DialogUnits::PlaceText(m_pPercent, percent);

  m_pBar = new QProgressBar(this);
  m_pBar->setObjectName(QStringLiteral("Control1003"));
  m_pBar->setGeometry(du.Rect(3, 26, 182, 13));
  m_pBar->setTextVisible(false);
  m_pBar->setRange(0, 100);
  m_pBar->setValue(0);

  // What a long wait waits for, below the bar; the warning moves down a line for it.
  m_pWait = new QLabel(this);
  m_pWait->setObjectName(QStringLiteral("WaitText"));
  m_pWait->setGeometry(du.Rect(5, 41, 181, 9));

  m_pWarning = new QLabel(QStringLiteral(" WARNING: Do not interrupt upgrade process!"), this);
  DialogUnits::PlaceText(m_pWarning, du.Rect(23, 52, 141, 12));
  DialogUnits::GrowToFit(this, du.Size(190, 71));
  // The bar and the text lines span the window, whatever width the texts gave it.
  m_pBar->setFixedWidth(width() - 2 * m_pBar->x());
  for (QLabel* line : {m_pStatus, m_pWait}) line->setFixedWidth(width() - 2 * line->x());
}

void CUpgradeProgressWnd::SetWaitText(const QString& text) { m_pWait->setText(text); }
QString CUpgradeProgressWnd::WaitText() const { return m_pWait->text(); }

void CUpgradeProgressWnd::reject() {
  if (m_onClose) m_onClose();
}

void CUpgradeProgressWnd::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

void CUpgradeProgressWnd::SetStatusText(const QString& text) { m_pStatus->setText(text); }

void CUpgradeProgressWnd::SetRange(int lower, int upper) {
  // An empty range has nothing left to send: a full bar rather than a busy indicator.
  m_bEmptyRange = lower == upper;
  if (m_bEmptyRange) {
    m_pBar->setRange(0, 1);
    m_pBar->setValue(1);
  } else {
    m_pBar->setRange(std::min(lower, upper), std::max(lower, upper));
  }
}

void CUpgradeProgressWnd::SetPosition(int pos) {
  if (!m_bEmptyRange) m_pBar->setValue(pos);
}

void CUpgradeProgressWnd::SetPercentText(const QString& text) { m_pPercent->setText(text); }

QString CUpgradeProgressWnd::StatusText() const { return m_pStatus->text(); }
QString CUpgradeProgressWnd::PercentText() const { return m_pPercent->text(); }
QString CUpgradeProgressWnd::WarningText() const { return m_pWarning->text(); }

}  // namespace zefra::gui
