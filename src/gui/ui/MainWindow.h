#pragma once

class QWidget;

namespace zefra::gui {

// The application's main window, the owner of windows created without a parent.
QWidget* MainWindow();
void SetMainWindow(QWidget* window);

}  // namespace zefra::gui
