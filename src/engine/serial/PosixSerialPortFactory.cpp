#include "serial/PosixSerialPortFactory.h"

#include "serial/PosixSerialPort.h"
#include "serial/TracedSerialPort.h"

namespace zefra {

OpenResult PosixSerialPortFactory::Open(const std::string& name) {
  const std::string device = map_.DeviceOf(name);
  if (device.empty()) {
    OpenResult r;
    r.failure = OpenFailure::NotPresent;
    r.detail = PortMap::PortNameProblem(name);
    if (r.detail.empty()) r.detail = name + ": no device is known for it";
    return r;
  }
  return TraceOpen(PosixSerialPort::Open(name, device), name, device, trace_);
}

std::vector<std::string> PosixSerialPortFactory::TakeProblems() {
  std::vector<std::string> taken;
  taken.swap(problems_);
  return taken;
}

}  // namespace zefra
