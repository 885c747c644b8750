#include <CLI/CLI.hpp>
#include <iostream>

#include "CliCommand.h"

namespace zefra::cli {
namespace {

Registrar reg{{"version", [](CLI::App& app) {
                 app.description("Print the version of zefra-cli");
                 return []() {
                   std::cout << "zefra-cli 0.1.0\n";
                   return kExitOk;
                 };
               }}};

}  // namespace
}  // namespace zefra::cli
