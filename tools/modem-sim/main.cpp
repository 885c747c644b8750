// zefra-modem-sim: simulated Korvo modems on pseudo-terminals.
#include <signal.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "ModemSimulator.h"
#include "SimCommandLine.h"
#include "core/ZefraVersion.h"

int main(int argc, char** argv) {
  using namespace zefra::sim;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<ModemOptions> modems;
  std::string error;
  // Help and version exit with 0, a command-line error with 2, and a modem that fails to start
  // with 1.
  switch (ParseSimCommandLine(args, modems, error)) {
    case SimCommand::Help:
      std::cout << SimHelpText();
      return 0;
    case SimCommand::Version:
      std::cout << "zefra-modem-sim " << zefra::kZefraVersion << "\n";
      return 0;
    case SimCommand::Error:
      std::cerr << "zefra-modem-sim: " << error << "\n";
      return 2;
    case SimCommand::Run:
      break;
  }

  // The modems' threads inherit the mask: the signals are taken here, in order.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // The mask must be set before sim.Start creates the modem threads, so a stop signal waits for
  // sigtimedwait below instead of ending the process before Stop runs.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Ignoring SIGPIPE makes a write to a closed reader fail with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  ModemSimulator sim;
  if (!sim.Start(modems, &error)) {
    std::cerr << "zefra-modem-sim: " << error << "\n";
    return 1;
  }
  for (size_t i = 0; i < sim.Count(); ++i) std::cout << sim.Modem(i).DevicePath() << "\n";
  // std::endl flushes, so this line is written out before the wait loop starts.
  std::cout << "ZEFRA_PORTS=" << sim.PortsList() << std::endl;

  const struct timespec tick = {0, 200 * 1000 * 1000};
  for (;;) {
    // On time-out or interruption sigtimedwait returns -1, so only a received stop signal breaks
    // here; otherwise AllFinished is checked about every 200 ms.
    const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
    if (sig > 0) break;
    if (sim.AllFinished()) break;
  }
  sim.Stop();
  return 0;
}
