#pragma once
#include <QFont>
#include <QRect>

namespace zefra::gui {

// Places controls of a dialog template given in dialog units, for the dialog's font.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  QRect Rect(int x, int y, int cx, int cy) const;
  QSize Size(int cx, int cy) const;

 private:
  int m_nBaseX;  // average character width
  int m_nBaseY;  // character height
};

}  // namespace zefra::gui
