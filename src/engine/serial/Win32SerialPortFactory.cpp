/*
 * Maps a port name to a device path, taking the port map's entry first, then opens it through
 * Win32SerialPort and passes the result to TraceOpen; a name with no device fails as NotPresent
 * without opening anything.
 */
#include "serial/Win32SerialPortFactory.h"

#include "serial/TracedSerialPort.h"
#include "serial/Win32SerialPort.h"

namespace zefra {

std::string Win32SerialPortFactory::DeviceOf(const std::string& name) const {
  const std::string mapped = map_.DeviceOf(name);
  if (!mapped.empty()) return mapped;
  const int n = PortMap::ParsePortName(name);
  // ParsePortName returns zero when the name is not a COM name, which gives ""; for example, 12
  // gives \\.\COM12.
  return n ? "\\\\.\\COM" + std::to_string(n) : std::string();
}

OpenResult Win32SerialPortFactory::Open(const std::string& name) {
  const std::string device = DeviceOf(name);
  if (device.empty()) {
    OpenResult r;
    r.failure = OpenFailure::NotPresent;
    r.detail = PortMap::PortNameProblem(name);
    if (r.detail.empty()) r.detail = name + ": not a port name";
    return r;
  }
  return TraceOpen(Win32SerialPort::Open(name, device), name, device, trace_);
}

std::vector<std::string> Win32SerialPortFactory::TakeProblems() {
  std::vector<std::string> taken;
  // The swap leaves problems_ empty, so each problem is handed out only once.
  taken.swap(problems_);
  return taken;
}

}  // namespace zefra
