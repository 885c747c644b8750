#include <CLI/CLI.hpp>
#include <iostream>

#include "CliCommand.h"
#include "Version.h"

namespace zefra::cli {

std::string VersionText() { return "zefra-cli 0.1.0"; }

namespace {

Registrar reg{{"version", [](CLI::App& app) {
                 app.description("Print the version of zefra-cli");
                 return []() {
                   std::cout << VersionText() << "\n";
                   return kExitOk;
                 };
               }}};

}  // namespace
}  // namespace zefra::cli
