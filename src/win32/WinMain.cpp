// The window program's start: the role from the program's own name, the arguments, the trace
// check, then the main frame over the package of the program's own file (upgrade mode) or
// over the settings file named, or a new one (builder mode).
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "FrameCommands.h"
#include "MainFrame.h"
#include "core/Platform.h"
#include "run/ExitStatus.h"
#include "run/StartupDecision.h"
#include "run/TraceInputs.h"

namespace {

using zefra::platform::WideFromUtf8;

std::vector<std::string> Arguments() {
  std::vector<std::string> args = zefra::platform::ProgramArguments(0, nullptr);
  if (!args.empty()) args.erase(args.begin());
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int nCmdShow) {
  const std::string programPath = zefra::platform::RunningProgramPath();
  const std::vector<std::string> args = Arguments();
  // The trace empties its file when it opens: it must spare the program's own file.
  const std::string refused =
      zefra::WhyStartupTraceIsRefused(zefra::platform::Environment("ZEFRA_TRACE"), programPath, args);
  if (!refused.empty()) {
    MessageBoxW(nullptr, WideFromUtf8(refused).c_str(), L"Zefra", MB_OK | MB_ICONSTOP);
    return 2;
  }
  const zefra::StartupDecision decision =
      zefra::DecideStartup(programPath, args, zefra::platform::CurrentFolder());
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  zefra::win32::MainFrame frame(decision.app);
  if (!frame.Create()) return zefra::kExitFailed;
  zefra::win32::FrameCommands commands(frame);
  // A file that cannot be read has been reported; without its document the program ends.
  // The builder without a file starts with a new, untitled document.
  if (decision.action == zefra::StartupDocAction::Open &&
      !frame.OpenDocumentFile(decision.openPath))
    return zefra::kExitFailed;
  frame.Show(nCmdShow);
  frame.Run();
  return zefra::WindowExitStatus(frame.Doc(), frame.App());
}
