#pragma once
#include <string>

namespace zefra {

// Why a port did not open, mapped from the platform's reason.
enum class OpenFailure {
  None,
  NotPresent,       // no such port
  Locked,           // in use, or no permission to use it
  BaudUnsupported,  // rate refused by the driver
  NoMemory,         // no memory for the queues
  AlreadyOpen,      // device already open
  Other,
};

// The text shown to the person ("Port Error" box) for an open failure.
const char* OpenFailureText(OpenFailure reason);

}  // namespace zefra
