#pragma once
#include <string>
#include <vector>

namespace zefra {
class PortMap;
}

namespace zefra::cli {

// The COM number a --port argument names: "COMn" as it stands, a device path by the number
// the map gives it, or else the lowest number still free (mapped for this run). 0 when the
// argument is neither.
int ResolvePortArgument(PortMap& map, const std::string& argument);

// All of them, in the order given; false (with the bad argument in `bad`) when one names no
// port.
bool ResolvePortArguments(PortMap& map, const std::vector<std::string>& arguments,
                          std::vector<int>& numbers, std::string& bad);

}  // namespace zefra::cli
