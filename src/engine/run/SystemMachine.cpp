#include "run/SystemMachine.h"

#include "discovery/SystemTelephony.h"

namespace zefra {

SystemMachine::SystemMachine(PortMap map)
    : ports(std::move(map)), telephony(MakeSystemTelephony(ports.Map())) {}

}  // namespace zefra
