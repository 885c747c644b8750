#pragma once
#include <string>
#include <vector>

namespace zefra::cli {

// Runs the program argv[0] (looked up on PATH) with the arguments given as they are: no shell
// reads them. Its standard input is empty; what it writes to its output and error streams is
// collected in `output`. Returns its exit status, or -1 when it could not be started (then
// `output` says why).
int RunProgram(const std::vector<std::string>& argv, std::string& output);

}  // namespace zefra::cli
