#pragma once
#include <memory>

#include "discovery/Telephony.h"
#include "run/Clock.h"
#include "serial/PortMap.h"
#include "serial/PosixSerialPortFactory.h"

namespace zefra {

// The machine interfaces of this system, as a front end hands them to the engine: the
// millisecond clock, the serial ports by their COMn names (through the port map) and the
// telephony service, whose lines name their ports by the same map.
struct SystemMachine {
  explicit SystemMachine(PortMap map = PortMap::FromSystem());
  SystemMachine(const SystemMachine&) = delete;
  SystemMachine& operator=(const SystemMachine&) = delete;

  SystemClock clock;
  PosixSerialPortFactory ports;
  std::unique_ptr<Telephony> telephony;
};

}  // namespace zefra
