#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "discovery/PortProber.h"
#include "discovery/UnavailableTelephony.h"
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

// A settings file begins with its version tag; anything else is taken for an upgrade
// executable carrying its settings in the package.
bool LooksLikeSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[64] = {};
  in.read(head, sizeof head);
  return std::string(head, static_cast<size_t>(in.gcount())).find("Korvo Zefra For Windows ZSP file") !=
         std::string::npos;
}

// The COM numbers to probe: COMn names as they are, device paths through the map (or the
// lowest free number for this run). Returns false with a message on a bad entry.
bool ResolvePorts(const std::vector<std::string>& given, PortMap& map, std::vector<int>& numbers) {
  for (const auto& p : given) {
    int n = PortMap::ParsePortName(p);
    if (!n && p.find('/') != std::string::npos) n = map.Assign(p);
    if (!n) {
      std::cerr << "zefra-cli probe: --port wants COMn or a device path, not \"" << p << "\"\n";
      return false;
    }
    numbers.push_back(n);
  }
  return true;
}

int RunProbe(const ProbeArgs& args) {
  PortMap map = PortMap::FromSystem();
  std::vector<int> numbers;
  if (!ResolvePorts(args.ports, map, numbers)) return kExitUsage;
  if (numbers.empty())
    for (int n = kFirstProbedPort; n <= kLastProbedPort; ++n) numbers.push_back(n);

  CZefraDoc doc;
  AppState app;
  ConsoleFrontEnd ui(doc, std::cerr, std::cerr);  // stdout carries the labels alone
  ui.CatchInterrupts([&doc] { doc.m_bAbortRequested = 1; });
  if (!args.settings.empty()) {
    app.m_bUpgradeExe = LooksLikeSettingsFile(args.settings) ? 0 : 1;
    if (OpenDocumentFile(doc, app, ui, args.settings) != DocFileResult::Ok) return kExitFailed;
  }
  SystemClock clock;
  PosixSerialPortFactory ports(map);
  UnavailableTelephony telephony;
  EngineContext ctx{doc, app, ui, clock, ports, telephony};
  SerialLink link(ctx);
  ModemValidator validator(ctx, link);
  PortProber prober(ctx, link, validator);
  const bool found = prober.ProbeModemPorts(numbers);
  if (!found) return kExitFailed;
  for (int k = 0; k < doc.m_nPortCount && k < kMaxPorts; ++k)
    std::cout << doc.m_astrLineNames[k] << "\n";
  return kExitOk;
}

Registrar reg{{"probe", [](CLI::App& app) {
                 auto args = std::make_shared<ProbeArgs>();
                 app.description(
                     "Look for modems on serial ports with AT commands and print one label "
                     "a modem found; exit 0 when a modem answered, 1 otherwise");
                 app.add_option("--settings", args->settings,
                                "settings file (.zsp) or upgrade executable whose "
                                "identification rows label the modems")
                     ->check(CLI::ExistingFile);
                 app.add_option("--port", args->ports,
                                "port to probe, COMn or a device path (repeatable; default "
                                "COM1 to COM65)");
                 return [args]() { return RunProbe(*args); };
               }}};

}  // namespace
}  // namespace zefra::cli
