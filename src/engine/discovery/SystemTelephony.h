#pragma once
#include <memory>
#include <string>

#include "discovery/SysfsTelephony.h"

namespace zefra {

class PortMap;

// The telephony service of this system: the USB modem lines of sysfs on Linux, TAPI32.DLL on
// Windows; elsewhere none, and the modems are found by probing. portNameOf gives a device's COMn.
std::unique_ptr<Telephony> MakeSystemTelephony(SysfsTelephony::PortNameOf portNameOf);
// The same with the COMn names of a port map, which must outlive the service.
std::unique_ptr<Telephony> MakeSystemTelephony(const PortMap& map);

// "COMn" of the device in the map, also when the map names it by another path (a link such
// as /dev/serial/by-id/...); empty when the map has no number for it.
std::string PortNameOfDevice(const PortMap& map, const std::string& devicePath);

}  // namespace zefra
