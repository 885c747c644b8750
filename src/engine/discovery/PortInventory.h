#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "discovery/UsbSerialInfo.h"
#include "serial/PosixSerialPort.h"

namespace zefra {

class PortMap;

// One COMn of the port map as the person meets it.
struct PortInventoryEntry {
  int number = 0;             // n of COMn
  std::string device;         // as the map names it
  bool present = false;       // the device exists
  bool mayOpen = false;       // this user may read and write it
  std::string accessProblem;  // why not ("Permission denied", "No such file or directory")
  DeviceHolder holder;        // a process that has it open (pid 0: none seen)
  std::optional<UsbSerialInfo> usb;
};

// Every entry of the map, in number order. Holders are found among the processes this user
// may look at.
std::vector<PortInventoryEntry> TakePortInventory(
    const PortMap& map, const std::filesystem::path& sysfsRoot = "/sys");

}  // namespace zefra
