// The yardsticks of bench_startup: the least a Qt Widgets program does to show a main window,
// and (with --shaped) a bare window of the upgrade window's shape: the menu bar with its
// titles, a toolbar of icon buttons, a status bar with a text and an empty list view.
#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cstring>

namespace {

void Shape(QMainWindow& window) {
  for (const char* title : {"&File", "&Edit", "&View", "&Configuration", "&Initiate", "&Help"})
    window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
  QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
  bar->setIconSize(QSize(16, 16));
  const QStyle::StandardPixmap icons[] = {
      QStyle::SP_FileIcon,     QStyle::SP_DirOpenIcon,  QStyle::SP_DialogSaveButton,
      QStyle::SP_DriveFDIcon,  QStyle::SP_ComputerIcon, QStyle::SP_MediaPlay,
      QStyle::SP_DriveNetIcon, QStyle::SP_MessageBoxQuestion};
  for (QStyle::StandardPixmap icon : icons)
    bar->addAction(window.style()->standardIcon(icon), QStringLiteral("Action"));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  window.setCentralWidget(new QListView(&window));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  if (argc > 1 && std::strcmp(argv[1], "--shaped") == 0) Shape(window);
  window.show();
  return app.exec();
}
