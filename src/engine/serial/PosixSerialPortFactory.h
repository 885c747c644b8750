#pragma once
#include "serial/PortMap.h"
#include "serial/SerialPortFactory.h"

namespace zefra {

// Opens "COMn" names on the devices of a port map. A name with no device is "not present"
// and costs nothing.
class PosixSerialPortFactory : public SerialPortFactory {
 public:
  explicit PosixSerialPortFactory(PortMap map) : map_(std::move(map)) {}
  OpenResult Open(const std::string& name) override;
  PortMap& Map() { return map_; }

 private:
  PortMap map_;
};

}  // namespace zefra
