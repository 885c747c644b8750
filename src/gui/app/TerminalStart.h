#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zefra::gui {

// What the window program settles on the terminal before any window system is touched:
// --help and --version, and a start without a graphical display, which would otherwise end
// inside the toolkit with an abort.
//
// programPath: the executable's real path (its name gives the role); args: the arguments
// after the program name; env: the environment's lookup (nullptr for an unset variable).
// Returns the exit status when the program ends here, nothing when the window may start.
using EnvLookup = std::function<const char*(const char*)>;
std::optional<int> StartOnTerminal(const std::string& programPath,
                                   const std::vector<std::string>& args, const EnvLookup& env,
                                   std::ostream& out, std::ostream& err);

// Whether a graphical display can be asked for: a platform chosen for the toolkit, or an X11
// or Wayland display named in the environment.
bool DisplayNamed(const EnvLookup& env);

// The lines that tell a person on a terminal that no display is available; for an upgrade
// executable also how to run the same upgrade without one.
std::string NoDisplayMessage(const std::string& programPath);

}  // namespace zefra::gui
