/*
 * Works out the program's role, operation mode and first document from its path and arguments,
 * before any window exists. Empty arguments are dropped first, and the first switch starting with
 * "/" is found once; it decides manual operation and, in the builder, where the settings-file name
 * ends. An upgrade executable always opens its own file, while the builder opens the joined name
 * or starts untitled. Relative paths are made absolute against the given current directory unless
 * that directory is empty.
 */
#include "run/StartupDecision.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/Platform.h"
#include "package/FileNames.h"

namespace zefra {
namespace fs = std::filesystem;

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A lone "-" or "/" also counts as a switch; "/home/x.zsp" does not, because it holds a second
// "/".
bool IsSwitch(const std::string& arg) {
  return !arg.empty() && (arg[0] == '/' || arg[0] == '-') &&
         arg.find('/', 1) == std::string::npos;
}

bool IsManualSwitch(const std::string& sw) {
  return sw.size() > 1 && (sw[1] == 'm' || sw[1] == 'M');
}

// An empty currentDir leaves a relative path as it is.
std::string Resolve(const std::string& path, const std::string& currentDir) {
  if (platform::PathFromUtf8(path).is_absolute() || currentDir.empty()) return path;
  return AbsolutePathOf(path, currentDir);
}

}  // namespace

StartupDecision DecideStartup(const std::string& programPath, const std::vector<std::string>& args,
                              const std::string& currentDir) {
  StartupDecision d;
  AppState& app = d.app;
  const std::string baseName = Lower(platform::Utf8FromPath(platform::PathFromUtf8(programPath).stem()));

  // Empty arguments are nothing on a command line.
  std::vector<std::string> words;
  for (const auto& a : args) {
    if (!a.empty()) words.push_back(a);
  }
  // Only a slash switch counts here: "-m" never selects manual operation.
  auto firstSlashSwitch = std::find_if(words.begin(), words.end(), [](const std::string& w) {
    return IsSwitch(w) && w[0] == '/';
  });
  const bool manual = firstSlashSwitch != words.end() && IsManualSwitch(*firstSlashSwitch);

  // An upgrade executable ignores every argument but the manual switch: without "/m" it starts and
  // exits on its own.
  if (baseName != "zefra") {
    app.m_bCommandsEnabled = manual ? 1 : 0;
    app.m_strProgramFile = Resolve(programPath, currentDir);
    app.m_bAutoStart = app.m_bAutoExit = manual ? 0 : 1;
    app.m_bUpgradeExe = 1;
    d.action = StartupDocAction::Open;
    d.openPath = app.m_strProgramFile;
    return d;
  }

  // The builder records only its lower-cased base name, not a full path.
  app.m_strProgramFile = baseName;
  if (words.empty()) return d;
  const std::string& first = words.front();
  // "-e" or "/e" returns with the default AppState, before the manual switch or any name is
  // applied.
  if (IsSwitch(first) && first.size() > 1 && (first[1] == 'e' || first[1] == 'E')) return d;

  app.m_bCommandsEnabled = manual ? 1 : 0;
  std::string name;
  // Example: {"my", "set.zsp", "-q", "/m", "x"} gives name "my set.zsp" and manual operation; "-q"
  // is skipped and "x" comes after the slash switch, so it is dropped.
  for (auto it = words.begin(); it != firstSlashSwitch; ++it) {
    if (IsSwitch(*it)) continue;  // other switches are ignored
    if (!name.empty()) name += ' ';
    name += *it;
  }
  if (!name.empty()) {
    d.action = StartupDocAction::Open;
    d.openPath = Resolve(name, currentDir);
  }
  // Set whether or not a name was found: {"-q"} alone starts untitled but still with automatic
  // start and exit.
  app.m_bAutoStart = app.m_bAutoExit = app.m_bCommandsEnabled ? 0 : 1;
  return d;
}

// Tries the platform's own answer first; with no answer and a null argv0 the result is empty, and
// if argv0 cannot be made absolute it comes back unchanged.
std::string RealProgramPath(const char* argv0) {
  const std::string self = platform::RunningProgramPath();
  if (!self.empty()) return self;
  if (!argv0) return std::string();
  std::error_code ec;
  fs::path p = fs::absolute(platform::PathFromUtf8(argv0), ec);
  return ec ? std::string(argv0) : AbsolutePathOf(platform::Utf8FromPath(p));
}

}  // namespace zefra
