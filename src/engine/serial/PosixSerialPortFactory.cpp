/*
 * Opens ports by name on POSIX systems. The name is looked up in map_ to find its device. A name
 * that is malformed or has no device gives a NotPresent result, and a mapped name is opened with
 * PosixSerialPort::Open and passed through TraceOpen along with trace_.
 */
#include "serial/PosixSerialPortFactory.h"

#include <sys/stat.h>

#include "serial/PosixSerialPort.h"
#include "serial/TracedSerialPort.h"

namespace zefra {

OpenResult PosixSerialPortFactory::Open(const std::string& name) {
  const std::string device = map_.DeviceOf(name);
  if (device.empty()) {
    OpenResult r;
    r.failure = OpenFailure::NotPresent;
    r.detail = PortMap::PortNameProblem(name);
    // PortNameProblem is empty for a valid name, so a valid but unmapped name needs its own detail
    // line.
    if (r.detail.empty()) r.detail = name + ": no device is known for it";
    return r;
  }
  return TraceOpen(PosixSerialPort::Open(name, device), name, device, trace_);
}

SerialPortFactory::DeviceIdentity PosixSerialPortFactory::IdentifyDevice(const std::string& name) {
  DeviceIdentity id{map_.DeviceOf(name), ""};
  struct stat st {};
  if (id.device.empty() || ::stat(id.device.c_str(), &st) != 0) return id;
  // Character devices are keyed by device number and other files by filesystem and inode, so two
  // paths to the same device give the same key.
  id.key = S_ISCHR(st.st_mode) ? "char " + std::to_string(st.st_rdev)
                               : "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return id;
}

std::vector<std::string> PosixSerialPortFactory::TakeProblems() {
  std::vector<std::string> taken;
  // Swapping hands the problems to the caller and leaves the list empty, so each problem is taken
  // only once.
  taken.swap(problems_);
  return taken;
}

}  // namespace zefra
