#include <CLI/CLI.hpp>
#include <iostream>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "serial/PortMap.h"

namespace zefra::cli {
namespace {

Registrar reg{{"ports", [](CLI::App& app) {
                 app.description(
                     "List the COMn names and the devices behind them (ZEFRA_PORTS, the "
                     "per-user port file, the serial devices present)");
                 return []() {
                   std::vector<std::string> problems;
                   const PortMap map = PortMap::FromSystem(&problems);
                   for (const auto& p : problems) TellError(p);
                   for (const auto& [n, device] : map.Entries())
                     std::cout << "COM" << n << " " << device << "\n";
                   return kExitOk;
                 };
               }}};

}  // namespace
}  // namespace zefra::cli
