/*
 * Resolves the trace path from --trace or ZEFRA_TRACE into an absolute path and refuses it,
 * telling why, when it names a file the command reads or a trace in use.
 */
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
  if (tracePath.empty()) return true;
  const std::string shown = (traceOption.empty() ? "ZEFRA_TRACE=" : "--trace ") + given;
  std::string why;
  // The input check runs only when a file is given, and the in-use check only when nothing was
  // found before.
  if (!file.empty()) why = WhyTraceIsRefused(shown, tracePath, FilesReadFrom(AbsolutePath(file)));
  if (why.empty()) why = WhyTraceIsInUse(shown, tracePath);
  if (why.empty()) return true;
  TellError(why);
  return false;
}

}  // namespace zefra::cli
