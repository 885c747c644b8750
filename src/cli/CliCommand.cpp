#include "CliCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>

#include "ConsoleFrontEnd.h"
#include "Suggestion.h"
#include "Version.h"

namespace zefra::cli {

namespace {

const char* const kHelpCommand = "help";

std::vector<std::string> CommandNames(const std::vector<CliCommand>& commands) {
  std::vector<std::string> names{kHelpCommand};
  for (const auto& c : commands) names.push_back(c.name);
  return names;
}

int UnknownCommand(const std::string& typed, const std::vector<std::string>& names) {
  std::string text = "'" + typed + "' is not a zefra-cli command";
  const std::string near = ClosestName(typed, names);
  if (!near.empty()) text += "; did you mean '" + near + "'?";
  TellError(text);
  std::cerr << "Run 'zefra-cli help' for the list of commands." << std::endl;
  return kExitUsage;
}

}  // namespace

std::vector<CliCommand>& Commands() {
  static std::vector<CliCommand> commands;
  return commands;
}

int RunCli(int argc, char** argv) {
  CLI::App app{"zefra-cli: Korvo modem firmware upgrades from the command line"};
  app.name("zefra-cli");
  app.require_subcommand(1);
  std::vector<CliCommand> commands = Commands();
  std::sort(commands.begin(), commands.end(),
            [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
  const std::vector<std::string> names = CommandNames(commands);

  // The command is the first word that is no option; it is named before CLI11 would call
  // it an unexpected argument.
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    if (std::find(names.begin(), names.end(), argv[i]) == names.end())
      return UnknownCommand(argv[i], names);
    break;
  }

  bool version = false;
  app.add_flag("--version", version, "print the version and exit");
  std::map<std::string, std::function<int()>> actions;
  std::vector<std::pair<CLI::App*, std::string>> subs;
  for (auto& c : commands) {
    CLI::App* sub = app.add_subcommand(c.name);
    actions[c.name] = c.setup(*sub);
    subs.emplace_back(sub, c.name);
  }
  std::string helpTopic;
  CLI::App* help = app.add_subcommand(kHelpCommand, "Show the commands, or how to use one");
  help->add_option("COMMAND", helpTopic, "the command to explain");

  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << VersionText() << "\n";
    return kExitOk;
  }
  // Once a command is parsed, CLI11 gives that command's help instead.
  const std::string overview = app.help();
  if (argc < 2) {
    std::cerr << overview;
    return kExitUsage;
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
    TellError(e.what());
    std::cerr << "Run 'zefra-cli help' for the list of commands." << std::endl;
    return kExitUsage;
  }
  if (help->parsed()) {
    if (helpTopic.empty()) {
      std::cout << overview;
      return kExitOk;
    }
    for (auto& [sub, name] : subs) {
      if (name == helpTopic) {
        std::cout << sub->help("zefra-cli");
        return kExitOk;
      }
    }
    if (helpTopic == kHelpCommand) {
      std::cout << help->help("zefra-cli");
      return kExitOk;
    }
    return UnknownCommand(helpTopic, names);
  }
  for (auto& [sub, name] : subs) {
    if (sub->parsed()) return actions[name]();
  }
  return kExitUsage;
}

}  // namespace zefra::cli
