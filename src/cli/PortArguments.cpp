#include "PortArguments.h"

#include "serial/PortMap.h"

namespace zefra::cli {

int ResolvePortArgument(PortMap& map, const std::string& argument) {
  if (const int n = PortMap::ParsePortName(argument)) return n;
  if (argument.empty() || argument[0] != '/') return 0;
  return map.Assign(argument);
}

bool ResolvePortArguments(PortMap& map, const std::vector<std::string>& arguments,
                          std::vector<int>& numbers, std::string& bad) {
  numbers.clear();
  for (const std::string& a : arguments) {
    const int n = ResolvePortArgument(map, a);
    if (n <= 0) {
      bad = a;
      return false;
    }
    numbers.push_back(n);
  }
  return true;
}

}  // namespace zefra::cli
