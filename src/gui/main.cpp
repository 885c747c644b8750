#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/TerminalStart.h"
#include "app/ZefraApp.h"
#include "package/PendingFiles.h"
#include "run/ExitStatus.h"
#include "run/StartupDecision.h"
#include "run/TraceInputs.h"

namespace {

std::string g_programPath;

// The trace empties its file when it opens: it must not be the program's own file (an
// upgrade executable reads itself) or a file named on the command line, or their images.
bool TraceSparesInputs(const std::vector<std::string>& args) {
  const char* trace = std::getenv("ZEFRA_TRACE");
  const std::string why =
      zefra::WhyStartupTraceIsRefused(trace ? trace : "", g_programPath, args);
  if (why.empty()) return true;
  std::cerr << "zefra: " << why << std::endl;
  return false;
}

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
  zefra::InstallFileSignalHandling();
  g_programPath = zefra::RealProgramPath(argc > 0 ? argv[0] : nullptr);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!TraceSparesInputs(args)) return 2;
  if (auto status = zefra::gui::StartOnTerminal(
          g_programPath, args, [](const char* name) { return std::getenv(name); }, std::cout,
          std::cerr))
    return *status;

  const QtMessageHandler previous = qInstallMessageHandler(NoDisplayHandler);
  zefra::gui::CZefraApp app(argc, argv);
  qInstallMessageHandler(previous);
  app.InitInstance();
  // A file that cannot be read has been reported; without its document the program ends.
  if (!app.MainFrame()) return zefra::kExitFailed;
  app.exec();
  return zefra::WindowExitStatus(app.MainFrame()->GetActiveDocument(), app.MainFrame()->App());
}
