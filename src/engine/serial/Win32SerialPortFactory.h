#pragma once
#include <memory>
#include <string>
#include <vector>

#include "serial/PortMap.h"
#include "serial/SerialPortFactory.h"
#include "serial/SerialTrace.h"

namespace zefra {

// Opens "COMn" names as Windows names them (\\.\COMn, which also reaches COM10 and above).
// The port map is kept for the callers that read it; an entry in it ("COM1=\\.\COM7") sends
// a name to another device. With a trace, every open and the traffic of every port go to it.
class Win32SerialPortFactory : public SerialPortFactory {
 public:
  explicit Win32SerialPortFactory(PortMap map = {}, std::vector<std::string> problems = {})
      : map_(std::move(map)), problems_(std::move(problems)) {}
  OpenResult Open(const std::string& name) override;
  std::vector<std::string> TakeProblems() override;
  PortMap& Map() { return map_; }

  void SetTrace(std::shared_ptr<SerialTrace> trace) { trace_ = std::move(trace); }
  const std::shared_ptr<SerialTrace>& Trace() const { return trace_; }
  void AddProblem(std::string text) { problems_.push_back(std::move(text)); }

  // The device path a port name opens ("COM3" -> "\\.\COM3"); "" for no COM name.
  std::string DeviceOf(const std::string& name) const;

 private:
  PortMap map_;
  std::vector<std::string> problems_;
  std::shared_ptr<SerialTrace> trace_;
};

}  // namespace zefra
