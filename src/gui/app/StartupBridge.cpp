/*
 * Decides from the program's name and arguments whether the window program works as the builder or
 * as an upgrade executable, in automatic or manual operation, and which document it opens first.
 * The name is compared without its extension and ignoring case; only zefra gives the builder.
 */
#include "app/StartupBridge.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zefra::gui {
namespace {

bool IsSwitch(const std::string& a) {
  // A switch has no slash after its first character, so an absolute path such as /data/a.zsp
  // counts as a file.
  return a.size() >= 2 && (a[0] == '/' || a[0] == '-') && a.find('/', 1) == std::string::npos;
}

}  // namespace

StartupDecision DecideStartupForGui(const std::string& programPath,
                                    const std::vector<std::string>& args,
                                    const std::string& currentDir) {
  StartupDecision d;
  std::string base = std::filesystem::path(programPath).stem().string();
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  bool manual = false;
  std::string file;
  bool newSwitch = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsSwitch(a)) {
      // The e switch counts only as the first argument.
      if (i == 0 && (a[1] == 'e' || a[1] == 'E')) newSwitch = true;
      // Only the slash form selects manual operation; -m does not.
      if (a[0] == '/' && !manual && (a[1] == 'm' || a[1] == 'M')) manual = true;
    } else if (file.empty()) {
      file = a;
    }
  }
  d.app.m_bCommandsEnabled = manual ? 1 : 0;
  if (base == "zefra") {
    d.app.m_strProgramFile = base;
    // No arguments, or the e switch: a new untitled document with automatic start left unset.
    if (args.empty() || newSwitch) return d;
    if (!file.empty()) {
      d.action = StartupDocAction::Open;
      // A relative name is joined to the current directory; an absolute name replaces it.
      d.openPath = (std::filesystem::path(currentDir) / file).string();
    }
    // Without /m, start and exit are automatic, even when only switches and no file were given.
    d.app.m_bAutoStart = d.app.m_bAutoExit = manual ? 0 : 1;
    return d;
  }
  // Any other name: the program opens itself as its document.
  d.app.m_bUpgradeExe = 1;
  d.app.m_bAutoStart = d.app.m_bAutoExit = manual ? 0 : 1;
  d.app.m_strProgramFile = programPath;
  d.action = StartupDocAction::Open;
  d.openPath = programPath;
  return d;
}

}  // namespace zefra::gui
