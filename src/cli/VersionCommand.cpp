/*
 * Builds the version line from the core version constant and registers a version command that
 * prints it and exits with kExitOk.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "CliCommand.h"
#include "Version.h"
#include "core/ZefraVersion.h"

namespace zefra::cli {

std::string VersionText() { return std::string("zefra-cli ") + kZefraVersion; }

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
