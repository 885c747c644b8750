#include "app/MainFrame.h"
#include "app/ZefraApp.h"

int main(int argc, char** argv) {
  zefra::gui::CZefraApp app(argc, argv);
  app.InitInstance();
  if (!app.MainFrame()) return 0;
  return app.exec();
}
