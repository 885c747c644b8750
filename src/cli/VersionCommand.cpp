#include <CLI/CLI.hpp>
#include <iostream>

#include "CliCommand.h"
#include "ZefraVersion.h"

namespace zefra::cli {
namespace {

Registrar reg{{"version", [](CLI::App& app) {
                 app.description("Print the version of zefra-cli");
                 return []() {
                   std::cout << "zefra-cli " << kZefraVersion << "\n";
                   return kExitOk;
                 };
               }}};

}  // namespace
}  // namespace zefra::cli
