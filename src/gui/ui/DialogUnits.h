#pragma once
#include <QFont>
#include <QRect>

class QWidget;

namespace zefra::gui {

// Places controls of a dialog template given in dialog units, for the dialog's font.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  QRect Rect(int x, int y, int cx, int cy) const;
  QSize Size(int cx, int cy) const;

  // Our fonts run wider than the template's: a fixed text gets at least the room it needs,
  // and the dialog grows to hold its controls.
  static void PlaceText(QWidget* label, const QRect& rect);
  static void GrowToFit(QWidget* dialog, const QSize& templateSize);

 private:
  int m_nBaseX;  // average character width
  int m_nBaseY;  // character height
};

}  // namespace zefra::gui
