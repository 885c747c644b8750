#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "run/ExitStatus.h"

namespace CLI {
class App;
}

namespace zefra::cli {

// Exit codes of zefra-cli: those of every Zefra program.
using zefra::kExitFailed;
using zefra::kExitInterrupted;
using zefra::kExitOk;
using zefra::kExitUsage;

// A subcommand: Setup adds it to the parser and returns the action to run when it was chosen.
struct CliCommand {
  std::string name;
  std::function<std::function<int()>(CLI::App& app)> setup;
};

// Each command file registers its command with a static Registrar.
std::vector<CliCommand>& Commands();
struct Registrar {
  explicit Registrar(CliCommand command) { Commands().push_back(std::move(command)); }
};

// Runs zefra-cli with the given arguments; returns the exit code.
int RunCli(int argc, char** argv);

}  // namespace zefra::cli
