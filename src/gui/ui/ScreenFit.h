#pragma once

class QWidget;

namespace zefra::gui {

// Keeps a top-level window whole on its screen's available area: no larger than the area
// (less the room a window manager's frame takes) and moved inside it. Scaled screens are
// small: a 1366x768 screen at 150% is 910x512 in the program's pixels.
void FitOnScreen(QWidget* window);

}  // namespace zefra::gui
