#pragma once
#include <memory>
#include <string>
#include <vector>

#include "serial/PortMap.h"
#include "serial/SerialPortFactory.h"
#include "serial/SerialTrace.h"

namespace zefra {

// Opens "COMn" names on the devices of a port map. A name with no device is "not present"
// and costs nothing. With a trace, every open and the traffic of every port opened go to it.
class PosixSerialPortFactory : public SerialPortFactory {
 public:
  explicit PosixSerialPortFactory(PortMap map, std::vector<std::string> problems = {})
      : map_(std::move(map)), problems_(std::move(problems)) {}
  OpenResult Open(const std::string& name) override;
  // By the device number of the terminal (two nodes or links of one device share it).
  DeviceIdentity IdentifyDevice(const std::string& name) override;
  std::vector<std::string> TakeProblems() override;
  PortMap& Map() { return map_; }
  std::string ShownDeviceOf(const std::string& name) const override {
    return map_.DeviceOf(name);
  }

  // Traces the ports opened from now on (null: no more).
  void SetTrace(std::shared_ptr<SerialTrace> trace) { trace_ = std::move(trace); }
  const std::shared_ptr<SerialTrace>& Trace() const { return trace_; }
  // A problem to be told with the others.
  void AddProblem(std::string text) { problems_.push_back(std::move(text)); }

 private:
  PortMap map_;
  std::vector<std::string> problems_;
  std::shared_ptr<SerialTrace> trace_;
};

}  // namespace zefra
