#pragma once
#include <memory>
#include <string>

#include "core/Clock.h"
#include "discovery/Telephony.h"
#include "serial/PortMap.h"
#include "serial/SystemSerialPortFactory.h"

namespace zefra {

// The machine interfaces of this system, as a front end hands them to the engine: the
// millisecond clock, the serial ports by their COMn names (through the port map) and the
// telephony service, whose lines name their ports by the same map.
struct SystemMachine {
  // This machine and user: the port map of PortMap::FromSystem (the entries it left out are
  // the ports' problems, told at the next detection) and, when tracePath names a file, a
  // trace of the serial traffic into it; by default the file the environment variable
  // ZEFRA_TRACE names. A trace that cannot be written leaves traceError set (and is told
  // with the ports' problems); the machine works without it.
  explicit SystemMachine(const std::string& tracePath = TracePathFromEnvironment());
  explicit SystemMachine(PortMap map);
  SystemMachine(const SystemMachine&) = delete;
  SystemMachine& operator=(const SystemMachine&) = delete;

  // ZEFRA_TRACE, or "" when it is not set.
  static std::string TracePathFromEnvironment();

  std::string traceError;  // "FILE: reason" when the trace could not be started

  SystemClock clock;
  SystemSerialPortFactory ports;
  std::unique_ptr<Telephony> telephony;
};

}  // namespace zefra
