/*
 * Holds the application's main window in a guarded pointer that yields null once the window is
 * destroyed.
 */
#include "ui/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace zefra::gui {
namespace {
QPointer<QWidget> g_mainWindow;
}

QWidget* MainWindow() { return g_mainWindow.data(); }
void SetMainWindow(QWidget* window) { g_mainWindow = window; }

}  // namespace zefra::gui
