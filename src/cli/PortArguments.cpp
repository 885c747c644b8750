#include "PortArguments.h"

#include <algorithm>
#include <filesystem>

#include "core/Platform.h"
#include "serial/PortMap.h"

namespace zefra::cli {

int ResolvePortArgument(PortMap& map, const std::string& argument, std::string& problem) {
  if (PortMap::LooksLikePortName(argument)) {
    problem = PortMap::PortNameProblem(argument);
    return problem.empty() ? PortMap::ParsePortName(argument) : 0;
  }
  if (argument.empty() || argument[0] != '/') {
    problem = "--port wants COMn or a device path, not \"" + argument + "\"";
    return 0;
  }
  const int n = map.Assign(argument);
  if (n == 0) problem = argument + ": no COM number is free for it (COM1 to COM65 are taken)";
  return n;
}

bool ResolvePortArguments(PortMap& map, const std::vector<std::string>& arguments,
                          std::vector<int>& numbers, std::string& problem,
                          std::vector<std::string>* given) {
  numbers.clear();
  for (const std::string& a : arguments) {
    const bool unmapped = !a.empty() && a[0] == '/' && map.NumberOf(a) == 0;
    const int n = ResolvePortArgument(map, a, problem);
    if (n <= 0) return false;
    // A port named twice (or by its name and its device) is one port: probed, opened and
    // upgraded once.
    if (std::find(numbers.begin(), numbers.end(), n) != numbers.end()) continue;
    numbers.push_back(n);
    // A device that is not there, or no device, is named with its own reason when it is opened.
    std::error_code ec;
    if (given && unmapped && std::filesystem::is_character_file(platform::PathFromUtf8(a), ec))
      given->push_back(a + " is COM" + std::to_string(n) + " for this run");
  }
  return true;
}

}  // namespace zefra::cli
