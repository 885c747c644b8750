#pragma once
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>


namespace zefra::gui::test {

// Runs `drive` on the dialog once its modal loop is running, then returns what exec() gave.
// The driver ends the dialog itself (Click("1"), Click("2")); a dialog it leaves open is
// rejected so that a failing test cannot hang.
inline int ExecDriven(QDialog& dialog, std::function<void(QDialog&)> drive) {
  QTimer::singleShot(0, &dialog, [&dialog, drive] {
    drive(dialog);
    if (dialog.isVisible()) QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
  });
  return dialog.exec();
}

template <class T>
T* Control(QWidget& dialog, const char* id) {
  return dialog.findChild<T*>(QString::fromLatin1(id));
}

inline void Click(QWidget& dialog, const char* id) { Control<QPushButton>(dialog, id)->click(); }

}  // namespace zefra::gui::test
