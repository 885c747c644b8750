#pragma once
#include <string>

#include "serial/OpenFailure.h"
#include "serial/PortHandle.h"

namespace zefra {

// The outcome of opening a port by name.
struct OpenResult {
  PortHandle port;                          // empty when the open failed
  OpenFailure failure = OpenFailure::None;  // why, when it failed
  std::string detail;                       // the real reason, for the log ("" when none)
  // The refusal may pass by itself in a moment (a device node that just appeared and has
  // not been given its group yet): the caller may try again shortly.
  bool retrySoon = false;
};

// Opens ports by their "COMn" names (exclusive, existing, read and write).
class SerialPortFactory {
 public:
  virtual ~SerialPortFactory() = default;
  virtual OpenResult Open(const std::string& name) = 0;
};

}  // namespace zefra
