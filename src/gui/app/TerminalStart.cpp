/*
 * Settles on the terminal, before the toolkit starts, what the window program can answer there.
 * StartOnTerminal scans the arguments for help or version and answers the first one found;
 * otherwise it stops with a message when the environment names no display. The help and the
 * no-display text differ for an upgrade executable, which is told apart by the same start-up
 * decision the window program uses, given only the program path. The environment is read only
 * through the lookup passed in, so callers choose what it returns.
 */
#include "app/TerminalStart.h"

#include <filesystem>

#include "core/ZefraVersion.h"
#include "run/StartupDecision.h"

namespace zefra::gui {
namespace {

bool IsUpgradeExecutable(const std::string& programPath) {
  // No arguments and no current directory: only the program's name decides the role.
  return DecideStartup(programPath, {}, std::string()).app.m_bUpgradeExe != 0;
}

std::string NameOf(const std::string& programPath) {
  const std::string name = std::filesystem::path(programPath).filename().string();
  // An empty path yields an empty file name, so the messages fall back to zefra.
  return name.empty() ? std::string("zefra") : name;
}

bool Set(const EnvLookup& env, const char* name) {
  const char* value = env(name);
  // Unset (null) and empty both count as not set.
  return value && *value;
}

void PrintHelp(const std::string& programPath, std::ostream& out) {
  const std::string name = NameOf(programPath);
  // An upgrade executable takes only /m, so its help leaves out the file argument and the
  // builder's other forms.
  if (IsUpgradeExecutable(programPath)) {
    out << "Usage: " << name << " [/m]\n"
        << "Upgrades the firmware of a Korvo modem from the package held in this file.\n\n"
        << "  " << name << "         find the modems, run the upgrade (after asking) and close\n"
        << "  " << name << " /m      wait for Initiate > Upgrade\n\n"
        << "Without a graphical display the same upgrade runs on a terminal:\n"
        << "  zefra-cli upgrade " << programPath << "\n";
    return;
  }
  out << "Usage: " << name << " [FILE.zsp] [/m]\n"
      << "Prepares and runs firmware upgrades of Korvo dial-up modems.\n\n"
      << "  zefra /m            manual operation: every command is offered\n"
      << "  zefra FILE.zsp /m   the same, with the settings file open for editing\n"
      << "  zefra FILE.zsp      automatic operation: find the modems, run the upgrade the file\n"
      << "                      describes (after asking) and close at the end\n"
      << "  zefra               nothing to work on: only About, Exit and the recent files\n"
      << "  zefra --help        this text\n"
      << "  zefra --version     the version\n\n"
      << "A copy of this program under another name is an upgrade executable; File > Build\n"
      << "Executable File writes one. zefra-cli does the same work on a terminal (zefra-cli help).\n";
}

}  // namespace

bool DisplayNamed(const EnvLookup& env) {
  // Any one of the three is enough; only its presence is tested, not whether the display can be
  // reached.
  return Set(env, "QT_QPA_PLATFORM") || Set(env, "DISPLAY") || Set(env, "WAYLAND_DISPLAY");
}

std::string NoDisplayMessage(const std::string& programPath) {
  const std::string name = NameOf(programPath);
  std::string text = name + ": no graphical display is available (DISPLAY and WAYLAND_DISPLAY "
                            "name none that can be used).\n";
  // Only an upgrade executable gets the exact terminal command, which names its own path.
  if (IsUpgradeExecutable(programPath))
    text += name + ": to run the same upgrade from a terminal: zefra-cli upgrade " + programPath +
            "\n";
  else
    text += name + ": zefra-cli does the same work from a terminal; see zefra-cli help.\n";
  return text;
}

std::optional<int> StartOnTerminal(const std::string& programPath,
                                   const std::vector<std::string>& args, const EnvLookup& env,
                                   std::ostream& out, std::ostream& err) {
  // Help and version are answered before the display check, so they work without a display; the
  // first one in the arguments wins, e.g. --version --help prints only the version.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      PrintHelp(programPath, out);
      return 0;
    }
    if (arg == "--version") {
      out << NameOf(programPath) << " " << kZefraVersion << "\n";
      return 0;
    }
  }
  if (!DisplayNamed(env)) {
    err << NoDisplayMessage(programPath);
    // Status 1 ends the program here, before the toolkit is started without a display.
    return 1;
  }
  // No value tells the caller to go on and create the application.
  return std::nullopt;
}

}  // namespace zefra::gui
