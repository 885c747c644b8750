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
  OpenResult r = PosixSerialPort::Open(name, device);
  if (trace_) {
    if (r.port) {
      trace_->Note(name, "open " + device);
      r.port = std::make_shared<TracedSerialPort>(r.port, trace_);
    } else {
      trace_->Note(name, "open failed: " + r.detail);
    }
  }
  return r;
}

std::vector<std::string> PosixSerialPortFactory::TakeProblems() {
  std::vector<std::string> taken;
  taken.swap(problems_);
  return taken;
}

}  // namespace zefra
