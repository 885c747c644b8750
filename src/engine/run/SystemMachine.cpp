/*
 * Builds the real machine: serial ports from the system's port map, and telephony over that same
 * map. The port map is read while telephony is built, so ports must be declared before telephony
 * for the initializer order to hold. The first constructor can also attach a serial trace. Both
 * constructors raise the open-file limit.
 */
#include "run/SystemMachine.h"

#include <cstdlib>
#include <vector>

#include "core/Platform.h"
#include "discovery/SystemTelephony.h"
#include "serial/SerialTrace.h"

namespace zefra {

namespace {

SystemSerialPortFactory SystemPorts() {
#ifdef _WIN32
  // COMn are the system's own names there: no map to read.
  return SystemSerialPortFactory();
#else
  // Problems found while reading the map are handed to the factory instead of stopping start-up.
  std::vector<std::string> problems;
  PortMap map = PortMap::FromSystem(&problems);
  return SystemSerialPortFactory(std::move(map), std::move(problems));
#endif
}

}  // namespace

SystemMachine::SystemMachine(const std::string& tracePath)
    : ports(SystemPorts()), telephony(MakeSystemTelephony(ports.Map())) {
  // Probing holds every port open at once.
  platform::RaiseOpenFileLimit();
  if (tracePath.empty()) return;
  // A trace that cannot be created does not stop start-up: the reason is kept in traceError and
  // added as a port problem.
  if (std::shared_ptr<SerialTrace> trace = SerialTrace::Create(tracePath, &traceError))
    ports.SetTrace(std::move(trace));
  else
    ports.AddProblem("no serial trace: " + traceError);
}

std::string SystemMachine::TracePathFromEnvironment() {
  // The ZEFRA_TRACE environment variable supplies the trace path passed to the first constructor.
  return platform::Environment("ZEFRA_TRACE");
}

// Takes a ready-made map, so no problem list is kept and no trace is attached.
SystemMachine::SystemMachine(PortMap map)
    : ports(std::move(map)), telephony(MakeSystemTelephony(ports.Map())) {
  platform::RaiseOpenFileLimit();
}

}  // namespace zefra
