/*
 * Picks the telephony service for the build platform and turns serial device paths into COMn names
 * through a port map. The PortMap overload captures the map by reference in the name lookup it
 * hands to the service.
 */
#include "discovery/SystemTelephony.h"

#include <filesystem>
#include <system_error>

#include "discovery/UnavailableTelephony.h"
#ifdef _WIN32
#include "discovery/Win32Telephony.h"
#endif
#include "serial/PortMap.h"

namespace zefra {

std::unique_ptr<Telephony> MakeSystemTelephony(SysfsTelephony::PortNameOf portNameOf) {
#if defined(__linux__)
  return std::make_unique<SysfsTelephony>(std::move(portNameOf));
#elif defined(_WIN32)
  (void)portNameOf;  // the lines name their ports themselves
  return std::make_unique<Win32Telephony>();
#else
  (void)portNameOf;
  return std::make_unique<UnavailableTelephony>();
#endif
}

std::unique_ptr<Telephony> MakeSystemTelephony(const PortMap& map) {
  return MakeSystemTelephony(
      [&map](const std::string& device) { return PortNameOfDevice(map, device); });
}

std::string PortNameOfDevice(const PortMap& map, const std::string& devicePath) {
  int n = map.NumberOf(devicePath);
  // The scan runs only when the direct lookup gave 0. It compares each mapped path with the device
  // on disk, so a link and its target match; an equivalent() error, such as a missing file, counts
  // as no match.
  for (auto it = map.Entries().begin(); n == 0 && it != map.Entries().end(); ++it) {
    std::error_code ec;
    if (std::filesystem::equivalent(it->second, devicePath, ec)) n = it->first;
  }
  return n ? "COM" + std::to_string(n) : std::string();
}

}  // namespace zefra
