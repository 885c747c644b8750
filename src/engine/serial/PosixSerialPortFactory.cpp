#include "serial/PosixSerialPortFactory.h"

#include "serial/PosixSerialPort.h"

namespace zefra {

OpenResult PosixSerialPortFactory::Open(const std::string& name) {
  const std::string device = map_.DeviceOf(name);
  if (device.empty()) {
    OpenResult r;
    r.failure = OpenFailure::NotPresent;
    return r;
  }
  return PosixSerialPort::Open(name, device);
}

}  // namespace zefra
