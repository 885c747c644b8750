#include "TraceCheck.h"

#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "run/SystemMachine.h"
#include "run/TraceInputs.h"

namespace zefra::cli {

bool TraceSparesInputs(const std::string& traceOption, const std::string& file,
                       std::string& tracePath) {
  const std::string given =
      traceOption.empty() ? SystemMachine::TracePathFromEnvironment() : traceOption;
  tracePath = given.empty() ? "" : AbsolutePath(given);
  if (tracePath.empty() || file.empty()) return true;
  const std::string how = traceOption.empty() ? "ZEFRA_TRACE=" : "--trace ";
  const std::string why =
      WhyTraceIsRefused(how + given, tracePath, FilesReadFrom(AbsolutePath(file)));
  if (why.empty()) return true;
  TellError(why);
  return false;
}

}  // namespace zefra::cli
