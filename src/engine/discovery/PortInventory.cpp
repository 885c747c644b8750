/*
 * Lists each port of the port map with what stands in the way of using it: whether the device
 * exists, whether this user may read and write it, and if not, why. For existing devices it adds
 * the holding process and USB details.
 */
#include "discovery/PortInventory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/Platform.h"
#include "serial/PortMap.h"

namespace zefra {

std::vector<PortInventoryEntry> TakePortInventory(const PortMap& map,
                                                  const std::filesystem::path& sysfsRoot) {
  std::vector<PortInventoryEntry> entries;
  for (const auto& [n, device] : map.Entries()) {
    PortInventoryEntry e;
    e.number = n;
    e.device = device;
    struct stat st {};
    e.present = ::stat(device.c_str(), &st) == 0;
    if (!e.present) {
      e.accessProblem = std::strerror(errno);
    } else if (platform::MayReadWrite(device)) {
      e.mayOpen = true;
    } else {
      e.accessProblem = std::strerror(errno);
    }
    if (e.present) {
      e.holder = FindDeviceHolderProcess(device);
      e.usb = FindUsbSerialInfo(device, sysfsRoot);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace zefra
