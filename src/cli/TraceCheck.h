#pragma once
#include <string>

namespace zefra::cli {

// The trace a command was asked for: --trace, else ZEFRA_TRACE, as an absolute path ("" when
// none). False, told and to end with kExitUsage, when it names a file the command reads
// (`file`, and the images it names; `file` may be empty) or another run's trace.
bool TraceSparesInputs(const std::string& traceOption, const std::string& file,
                       std::string& tracePath);

}  // namespace zefra::cli
