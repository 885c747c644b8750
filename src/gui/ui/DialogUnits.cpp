/*
 * Converts dialog-template units to pixels from the font's average character width and height. It
 * also widens fixed texts to their size hint and grows a dialog so that it holds its children.
 */
#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>
#include <QWidget>

namespace zefra::gui {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics fm(font);
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Average width over the 52 letters, halved and rounded: an advance of 364 px gives 364/26=14,
  // (14+1)/2=7.
  m_nBaseX = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
  m_nBaseY = fm.height();
}

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
  // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the height.
  // With base 7, x=10 gives 70/4=17 px.
  return QRect(x * m_nBaseX / 4, y * m_nBaseY / 8, cx * m_nBaseX / 4, cy * m_nBaseY / 8);
}

QSize DialogUnits::Size(int cx, int cy) const {
  return QSize(cx * m_nBaseX / 4, cy * m_nBaseY / 8);
}

void DialogUnits::PlaceText(QWidget* label, const QRect& rect) {
  QRect r = rect;
  r.setWidth(std::max(rect.width(), label->sizeHint().width()));
  r.setHeight(std::max(rect.height(), label->sizeHint().height()));
  label->setGeometry(r);
}

void DialogUnits::GrowToFit(QWidget* dialog, const QSize& templateSize) {
  // As much room right of the controls as left of them.
  const QRect used = dialog->childrenRect();
  // With children spanning left 10 to right 189, the width becomes at least 190+10=200.
  dialog->setFixedSize(std::max(templateSize.width(), used.right() + 1 + used.left()),
                       std::max(templateSize.height(), used.bottom() + 1));
}

}  // namespace zefra::gui
