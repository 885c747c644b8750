/*
 * Builds the zefra-cli parser from the commands that Registrar objects put in Commands(), adds a
 * help command and --version, and runs the action of the command chosen. RunCli sorts a copy of
 * the registry by name and finds the command word itself, so an unknown command gets a suggestion
 * before CLI11 parses anything. Each command's setup then adds its options and returns its action.
 * Parse errors are reworded by UsageProblem and end with the usage exit code. "help" and "help
 * COMMAND" print the overview or one command's help.
 */
#include "CliCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>

#include "ConsoleFrontEnd.h"
#include "HelpFormatter.h"
#include "Suggestion.h"
#include "Version.h"

namespace zefra::cli {

namespace {

const char* const kHelpCommand = "help";

// "help" comes first, then the command names in the order given; RunCli passes them sorted.
std::vector<std::string> CommandNames(const std::vector<CliCommand>& commands) {
  std::vector<std::string> names{kHelpCommand};
  for (const auto& c : commands) names.push_back(c.name);
  return names;
}

// The exit codes, as `zefra-cli help` lists them.
const char* const kExitCodesHelp =
    "Exit status:\n"
    "  0    success (upgrade: \"Firmware upgrade successful\"; probe: a modem answered)\n"
    "  1    the file is invalid, the operation failed or was refused, the modem\n"
    "       choice was cancelled, or \"No\" was the answer to \"Begin ... upgrade?\"\n"
    "  2    a usage error: an unknown command or option, a missing argument, a\n"
    "       refused set value, upgrade without a terminal and without --yes\n"
    "  130  ended by Ctrl-C\n"
    "\n"
    "Run 'zefra-cli help COMMAND' for the arguments and options of one command.";

// The parser's complaint in the words of this program. CLI11 names the option or argument
// ahead of a colon ("--port: 1 required TEXT missing") or at the start ("FILE is required").
std::string UsageProblem(const CLI::ParseError& e, const CLI::App* command) {
  // Example: "--output: 1 required OUTPUT missing" from build gives the name "--output", whose
  // type name is "OUTPUT", so the text becomes "--output needs a OUTPUT after it"; without a type
  // name CLI11's own text is kept.
  const std::string what = e.what();
  const std::string kind = e.get_name();
  auto typeOf = [command](const std::string& name) -> std::string {
    const CLI::Option* opt = command ? command->get_option_no_throw(name) : nullptr;
    return opt ? opt->get_type_name() : std::string();
  };
  const std::string commandName = command ? command->get_name() : "zefra-cli";
  if (kind == "ArgumentMismatch") {
    const std::string name = what.substr(0, what.find(':'));
    const std::string type = typeOf(name);
    if (!type.empty()) return name + " needs a " + type + " after it";
  } else if (kind == "RequiredError") {
    // "SETTINGS is required" gives "build needs a SETTINGS"; a name that starts with "--" gets its
    // type name after it instead of "a".
    const std::string name = what.substr(0, what.find(' '));
    const std::string type = typeOf(name);
    if (name.rfind("--", 0) == 0)
      return commandName + " needs " + name + (type.empty() ? "" : " " + type);
    return commandName + " needs a " + name;
  } else if (what.rfind("The following argument", 0) == 0) {
    // A command's extras error carries the command's name as its kind.
    const size_t colon = what.find(": ");
    // "The following argument was not expected: -x" becomes "build does not take the option -x"; a
    // word without a leading dash is named bare.
    if (colon != std::string::npos) {
      const std::string extra = what.substr(colon + 2);
      return commandName + " does not take " + (extra[0] == '-' ? "the option " : "") + extra;
    }
  }
  return what;
}

// An empty ClosestName result means nothing was near enough, and no suggestion is added.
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
  // A function-local static is built on its first call, so Registrars in other files can add to it
  // during static initialization in any order.
  static std::vector<CliCommand> commands;
  return commands;
}

int RunCli(int argc, char** argv) {
  CLI::App app{"zefra-cli: Korvo modem firmware upgrades from the command line"};
  app.name("zefra-cli");
  // Set before the commands are added: each takes its parent's formatter.
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_help_flag("-h,--help", "print this help and exit");
  app.require_subcommand(1);
  // A sorted copy makes the help list and the subcommands alphabetical while the registry stays as
  // registered.
  std::vector<CliCommand> commands = Commands();
  std::sort(commands.begin(), commands.end(),
            [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
  const std::vector<std::string> names = CommandNames(commands);

  // The command is the first word that is no option; it is named before CLI11 would call
  // it an unexpected argument.
  std::string commandName;
  // Top-level options take no value, so the first word without a leading dash is the command word;
  // an unknown one is refused here with a suggestion.
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    if (std::find(names.begin(), names.end(), argv[i]) == names.end())
      return UnknownCommand(argv[i], names);
    commandName = argv[i];
    break;
  }

  bool version = false;
  app.add_flag("--version", version, "print the version and exit");
  std::map<std::string, std::function<int()>> actions;
  std::vector<std::pair<CLI::App*, std::string>> subs;
  for (auto& c : commands) {
    CLI::App* sub = app.add_subcommand(c.name);
    sub->group("Commands");
    // Each setup binds its options to state it keeps and returns the action that reads that state
    // once parsing succeeds.
    actions[c.name] = c.setup(*sub);
    subs.emplace_back(sub, c.name);
  }
  std::string helpTopic;
  CLI::App* help = app.add_subcommand(kHelpCommand, "Show the commands, or how to use one");
  help->group("Commands");
  help->add_option("COMMAND", helpTopic, "the command to explain");
  // Set after the commands, which would take them over from their parent.
  app.footer(kExitCodesHelp);
  app.set_help_all_flag("--help-all", "the help of every command, one after the other");

  // Only "zefra-cli --version" on its own prints the version.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << VersionText() << "\n";
    return kExitOk;
  }
  // Once a command is parsed, CLI11 gives that command's help instead.
  const std::string overview = app.help();
  // With no arguments at all the overview goes to stderr as a usage error.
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
    // The command word found before parsing picks the subcommand whose options name the error; it
    // stays null when no command word was given.
    const CLI::App* command = nullptr;
    for (auto& [sub, name] : subs)
      if (name == commandName) command = sub;
    TellError(UsageProblem(e, command));
    if (command)
      std::cerr << "Run 'zefra-cli help " << commandName << "' for its arguments and options."
                << std::endl;
    else
      std::cerr << "Run 'zefra-cli help' for the list of commands." << std::endl;
    return kExitUsage;
  }
  // "help" alone prints the overview, "help build" that command's help, "help help" the help
  // command's own; any other topic is an unknown command.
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
  // require_subcommand(1) makes a successful parse choose one subcommand, and help was handled
  // above, so the action found here is the chosen command's.
  for (auto& [sub, name] : subs) {
    if (sub->parsed()) return actions[name]();
  }
  return kExitUsage;
}

}  // namespace zefra::cli
