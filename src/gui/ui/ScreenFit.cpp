#include "ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zefra::gui {
namespace {

// Room for a window manager's title bar and borders before the window is mapped and its
// frame is known.
constexpr int kFrameAllowance = 40;

}  // namespace

void FitOnScreen(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  // Until the window manager has framed the window its frame is not known: allow for one.
  const bool framed = frame.size() != window->size();
  const int extraW = std::max(frame.width() - window->width(), 0);
  const int extraH = framed ? frame.height() - window->height() : kFrameAllowance;
  const QSize most(area.width() - extraW, area.height() - extraH);
  const QSize size = window->size().boundedTo(most);
  if (size != window->size()) window->resize(size);
  const QSize outer(size.width() + extraW, size.height() + extraH);
  QPoint topLeft = window->isVisible() || window->testAttribute(Qt::WA_Moved)
                       ? frame.topLeft()
                       : area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                                 (area.height() - outer.height()) / 2);
  topLeft.setX(std::clamp(topLeft.x(), area.left(), area.right() + 1 - outer.width()));
  topLeft.setY(std::clamp(topLeft.y(), area.top(), area.bottom() + 1 - outer.height()));
  window->move(topLeft);
}

}  // namespace zefra::gui
