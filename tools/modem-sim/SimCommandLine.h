#pragma once
#include <string>
#include <vector>

#include "ModemOptions.h"

namespace zefra::sim {

enum class SimCommand { Run, Help, Version, Error };

// Reads the arguments of zefra-modem-sim (without the program name) into one ModemOptions a
// modem. On Error, `error` says what was wrong.
SimCommand ParseSimCommandLine(const std::vector<std::string>& args,
                               std::vector<ModemOptions>& modems, std::string& error);

// The --help text.
std::string SimHelpText();

}  // namespace zefra::sim
