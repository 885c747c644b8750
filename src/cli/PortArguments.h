#pragma once
#include <string>
#include <vector>

namespace zefra {
class PortMap;
}

namespace zefra::cli {

// The COM number a --port argument names: "COMn" (COM1 to COM65) as it stands, a device path
// by the number the map gives it, or else the lowest number still free (mapped for this
// run). 0 when it names none, with the reason in `problem` ("COM99: out of range (COM1 to
// COM65)").
int ResolvePortArgument(PortMap& map, const std::string& argument, std::string& problem);

// All of them, in the order given, each port once; false (with the first reason in `problem`)
// when one names no port.
bool ResolvePortArguments(PortMap& map, const std::vector<std::string>& arguments,
                          std::vector<int>& numbers, std::string& problem);

}  // namespace zefra::cli
