/*
 * Runs modem detection for "probe". It resolves the --port arguments to COM numbers, optionally
 * loads a settings file whose identification rows label the modems, and runs the engine's
 * detection over the system's modem lines or the given ports. It prints the labels found, or a
 * JSON report, on stdout. The exit status tells whether a modem was found.
 */
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "FileKind.h"
#include "PortArguments.h"
#include "TerminalText.h"
#include "RunReport.h"
#include "TraceCheck.h"
#include "core/AppState.h"
#include "core/EngineContext.h"
#include "package/DocumentFile.h"
#include "package/ZefraDoc.h"
#include "run/SystemMachine.h"
#include "run/ZefraEngine.h"

namespace zefra::cli {
namespace {

struct ProbeArgs {
  std::string settings;
  std::vector<std::string> ports;
  std::string trace;
  bool json = false;
};

int RunProbe(const ProbeArgs& args) {
  std::string tracePath;
  // An unusable trace path is a usage error before anything else is done.
  if (!TraceSparesInputs(args.trace, args.settings, tracePath)) return kExitUsage;
  SystemMachine machine(tracePath);
  // A trace error counts only when --trace was given; the machine may carry one from elsewhere.
  if (!args.trace.empty() && !machine.traceError.empty()) {
    std::cerr << "zefra-cli: --trace " << machine.traceError << std::endl;
    return kExitFailed;
  }
  std::vector<int> numbers;
  std::string problem;
  std::vector<std::string> given;
  if (!ResolvePortArguments(machine.ports.Map(), args.ports, numbers, problem, &given)) {
    std::cerr << "zefra-cli: " << problem << std::endl;
    return kExitUsage;
  }
  // Lines in given say which device paths were given a COM number for this run.
  for (const std::string& g : given) std::cerr << "zefra-cli: " << g << std::endl;

  CZefraDoc doc;
  AppState app;
  ConsoleFrontEnd ui(doc, std::cerr, std::cerr);  // stdout carries the labels alone
  // Ctrl-C sets the document's abort flag, so the engine can stop detection part way.
  ui.CatchInterrupts([&doc] { doc.m_bAbortRequested = 1; });
  if (!args.settings.empty()) {
    app.m_bUpgradeExe = LooksLikeUpgradeExecutable(args.settings) ? 1 : 0;
    if (OpenDocumentFile(doc, app, ui, args.settings) != DocFileResult::Ok) return kExitFailed;
  }
  EngineContext ctx{doc, app, ui, machine.clock, machine.ports, *machine.telephony};
  ZefraEngine engine(ctx);
  // The program's own detection: without ports the modem lines of the system, else COM1 to
  // COM65; with ports just those.
  doc.m_bDetectRequested = 1;
  // The flag is cleared first, so that after the call it shows only this run's result.
  doc.m_bModemsDetected = 0;
  if (numbers.empty())
    engine.DetectModems();
  else
    engine.DetectModemsOnPorts(numbers);
  if (args.json) {
    // The modems as a run report lists them, none of them touched.
    std::cout << ProbeJson(FoundPorts(doc, machine.ports.Map())).dump(
                     2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
  }
  // The JSON has already been printed by this point; only the exit status still depends on whether
  // a modem was found.
  if (!doc.m_bModemsDetected) return kExitFailed;
  if (args.json) return kExitOk;
  // Bounded by kMaxPorts as well as by the count, so a larger m_nPortCount cannot read past the
  // name array.
  for (int k = 0; k < doc.m_nPortCount && k < kMaxPorts; ++k)
    std::cout << TerminalText(doc.m_astrLineNames[k]) << "\n";
  return kExitOk;
}

// Registers "probe". --settings must name an existing file, and --port may be given more than
// once.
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
                     ->check(CLI::ExistingFile)
                     ->type_name("FILE");
                 app.add_option("--port", args->ports,
                                "port to probe, COMn or a device path (repeatable; default: "
                                "the system's modem lines, else COM1 to COM65)")
                     ->type_name("PORT");
                 app.add_option("--trace", args->trace,
                                "write every byte sent and received, with the port events, "
                                "to this file (as ZEFRA_TRACE does)")
                     ->type_name("FILE");
                 app.add_flag("--json", args->json,
                              "print the modems found as one JSON document (also when none "
                              "answered): each port's COM name, device and label");
                 return [args]() { return RunProbe(*args); };
               }}};

}  // namespace
}  // namespace zefra::cli
