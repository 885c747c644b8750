#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/TerminalStart.h"
#include "app/ZefraApp.h"
#include "run/StartupDecision.h"

namespace {

std::string g_programPath;

// A display that is named but cannot be reached ends the toolkit's start with a fatal
// message; the person is told what that means instead of seeing an abort.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
  if (type != QtFatalMsg) return;
  std::fputs(zefra::gui::NoDisplayMessage(g_programPath).c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  g_programPath = zefra::RealProgramPath(argc > 0 ? argv[0] : nullptr);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto status = zefra::gui::StartOnTerminal(
          g_programPath, args, [](const char* name) { return std::getenv(name); }, std::cout,
          std::cerr))
    return *status;

  const QtMessageHandler previous = qInstallMessageHandler(NoDisplayHandler);
  zefra::gui::CZefraApp app(argc, argv);
  qInstallMessageHandler(previous);
  app.InitInstance();
  if (!app.MainFrame()) return 0;
  return app.exec();
}
