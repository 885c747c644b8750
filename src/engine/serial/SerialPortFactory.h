#pragma once
#include <string>
#include <vector>

#include "core/PortHandle.h"
#include "serial/OpenFailure.h"

namespace zefra {

// The outcome of opening a port by name.
struct OpenResult {
  PortHandle port;                          // empty when the open failed
  OpenFailure failure = OpenFailure::None;  // why, when it failed
  // The real reason, for the person and the log, naming the device
  // ("/dev/ttyUSB0: Permission denied"); "" when there is none to give.
  std::string detail;
  // What the person can do about it, when there is something ("" otherwise).
  std::string remedy;
  // The refusal may pass by itself in a moment (a device node that just appeared and has
  // not been given its group yet): the caller may try again shortly.
  bool retrySoon = false;
  // This process (or the system) has no descriptor left for it: the open may work once
  // other ports have closed.
  bool outOfDescriptors = false;
};

// Opens ports by their "COMn" names (exclusive, existing, read and write).
class SerialPortFactory {
 public:
  virtual ~SerialPortFactory() = default;
  virtual OpenResult Open(const std::string& name) = 0;

  // What tells two names of one device apart: the device behind a name, and a key that every
  // name of that device shares (links followed). An empty key: the system cannot tell, or
  // the name has no device.
  struct DeviceIdentity {
    std::string device;
    std::string key;
  };
  virtual DeviceIdentity IdentifyDevice(const std::string& name) { return {name, ""}; }
  // What went wrong setting the ports up (a port-map entry left out), to be told once; the
  // list is empty afterwards.
  virtual std::vector<std::string> TakeProblems() { return {}; }
  // The device behind a "COMn" name where it says more than the name ("/dev/ttyUSB0");
  // "" otherwise.
  virtual std::string ShownDeviceOf(const std::string& name) const {
    (void)name;
    return {};
  }
};

}  // namespace zefra
