#pragma once
#include <memory>

#include "discovery/SysfsTelephony.h"

namespace zefra {

// The telephony service of this system: the USB modem lines of sysfs on Linux; elsewhere
// none, and the modems are found by probing. portNameOf gives a device's COMn.
std::unique_ptr<Telephony> MakeSystemTelephony(SysfsTelephony::PortNameOf portNameOf);

}  // namespace zefra
