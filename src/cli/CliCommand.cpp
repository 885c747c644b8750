#include "CliCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <map>

namespace zefra::cli {

std::vector<CliCommand>& Commands() {
  static std::vector<CliCommand> commands;
  return commands;
}

int RunCli(int argc, char** argv) {
  CLI::App app{"zefra-cli: Korvo modem firmware upgrades from the command line"};
  app.require_subcommand(1);
  std::vector<CliCommand> commands = Commands();
  std::sort(commands.begin(), commands.end(),
            [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
  std::map<std::string, std::function<int()>> actions;
  std::vector<std::pair<CLI::App*, std::string>> subs;
  for (auto& c : commands) {
    CLI::App* sub = app.add_subcommand(c.name);
    actions[c.name] = c.setup(*sub);
    subs.emplace_back(sub, c.name);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e);
    return kExitOk;
  } catch (const CLI::CallForAllHelp& e) {
    app.exit(e);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << "Zefra: " << e.what() << "\nRun with --help for more information." << std::endl;
    return kExitUsage;
  }
  for (auto& [sub, name] : subs) {
    if (sub->parsed()) return actions[name]();
  }
  return kExitUsage;
}

}  // namespace zefra::cli
