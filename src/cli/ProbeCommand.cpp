#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "FileKind.h"
#include "Latin1.h"
#include "PortArguments.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemDetection.h"
#include "discovery/PortProber.h"
#include "discovery/SystemTelephony.h"
#include "package/DocumentFile.h"
#include "package/ZefraDoc.h"
#include "protocols/ModemValidator.h"
#include "run/AppState.h"
#include "run/Clock.h"
#include "run/EngineContext.h"
#include "serial/PortMap.h"
#include "serial/PosixSerialPortFactory.h"
#include "serial/SerialLink.h"

namespace zefra::cli {
namespace {

struct ProbeArgs {
  std::string settings;
  std::vector<std::string> ports;
};

int RunProbe(const ProbeArgs& args) {
  std::vector<std::string> problems;
  PortMap map = PortMap::FromSystem(&problems);
  for (const auto& p : problems) TellError(p);
  std::vector<int> numbers;
  std::string bad;
  if (!ResolvePortArguments(map, args.ports, numbers, bad)) {
    TellError("--port wants COMn or a device path, not \"" + bad + "\"");
    return kExitUsage;
  }

  CZefraDoc doc;
  AppState app;
  ConsoleFrontEnd ui(doc, std::cerr, std::cerr);  // stdout carries the labels alone
  ui.CatchInterrupts([&doc] { doc.m_bAbortRequested = 1; });
  if (!args.settings.empty()) {
    app.m_bUpgradeExe = LooksLikeUpgradeExecutable(args.settings) ? 1 : 0;
    if (OpenDocumentFile(doc, app, ui, args.settings) != DocFileResult::Ok) return kExitFailed;
  }
  SystemClock clock;
  PosixSerialPortFactory ports(map);
  std::unique_ptr<Telephony> telephony = MakeSystemTelephony(ports.Map());
  EngineContext ctx{doc, app, ui, clock, ports, *telephony};
  LineDiscovery lines(ctx);
  SerialLink link(ctx, &lines);
  ModemValidator validator(ctx, link);
  PortProber prober(ctx, link, validator);
  bool found = false;
  if (numbers.empty()) {
    // The program's own detection: the modem lines of the system, else COM1 to COM65.
    doc.m_bDetectRequested = 1;
    DetectModems(ctx, lines, prober);
    found = doc.m_bModemsDetected != 0;
  } else {
    found = prober.ProbeModemPorts(numbers);
  }
  if (!found) return kExitFailed;
  for (int k = 0; k < doc.m_nPortCount && k < kMaxPorts; ++k)
    std::cout << TerminalText(doc.m_astrLineNames[k]) << "\n";
  return kExitOk;
}

Registrar reg{{"probe", [](CLI::App& app) {
                 auto args = std::make_shared<ProbeArgs>();
                 app.description(
                     "Look for modems and print one label a modem found: the given ports "
                     "are probed with AT commands; without --port the modem lines of the "
                     "system are listed, or COM1 to COM65 probed when there are none. Exit 0 "
                     "when a modem was found, 1 otherwise");
                 app.add_option("--settings", args->settings,
                                "settings file (.zsp) or upgrade executable whose "
                                "identification rows label the modems")
                     ->check(CLI::ExistingFile);
                 app.add_option("--port", args->ports,
                                "port to probe, COMn or a device path (repeatable; default: "
                                "the system's modem lines, else COM1 to COM65)");
                 return [args]() { return RunProbe(*args); };
               }}};

}  // namespace
}  // namespace zefra::cli
