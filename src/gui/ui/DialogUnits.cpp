#include "ui/DialogUnits.h"

#include <QFontMetrics>

namespace zefra::gui {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics fm(font);
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  m_nBaseX = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
  m_nBaseY = fm.height();
}

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
  return QRect(x * m_nBaseX / 4, y * m_nBaseY / 8, cx * m_nBaseX / 4, cy * m_nBaseY / 8);
}

QSize DialogUnits::Size(int cx, int cy) const {
  return QSize(cx * m_nBaseX / 4, cy * m_nBaseY / 8);
}

}  // namespace zefra::gui
