/*
 * Maps each port-open failure reason to the text the person is shown.
 */
#include "serial/OpenFailure.h"

namespace zefra {

const char* OpenFailureText(OpenFailure reason) {
  switch (reason) {
    case OpenFailure::NotPresent:
      return "Selected comport not present";
    case OpenFailure::Locked:
      return "Selected comport is locked by another application";
    case OpenFailure::BaudUnsupported:
      return "Selected baud rate is unsupported";
    case OpenFailure::NoMemory:
      return "Not enough memory to allocate buffers";
    case OpenFailure::AlreadyOpen:
      return "Device already open";
    // None and Other have no text of their own and fall through to the generic one.
    case OpenFailure::None:
    case OpenFailure::Other:
      break;
  }
  return "Initialization Error";
}

}  // namespace zefra
