/*
 * Finds the USB identity behind a serial device through sysfs. The device's file name under
 * class/tty leads to its device directory, and the search climbs from there to the first directory
 * carrying idVendor, where the descriptor attributes are read. Each value is trimmed, and an
 * unreadable one is empty.
 */
#include "discovery/UsbSerialInfo.h"

#include <fstream>
#include <system_error>

namespace zefra {
namespace fs = std::filesystem;

std::string ReadSysfsAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const char* blanks = " \t\r\n";
  const size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

std::optional<UsbSerialInfo> FindUsbSerialInfo(const std::string& devicePath,
                                               const fs::path& sysfsRoot) {
  std::error_code ec;
  fs::path real = fs::canonical(devicePath, ec);
  // With the given path kept, only its last component matters for finding the tty entry.
  if (ec) real = devicePath;  // gone, or a name to look up only
  const fs::path tty = sysfsRoot / "class" / "tty" / real.filename();
  fs::path dir = fs::canonical(tty / "device", ec);
  if (ec) return std::nullopt;
  // Up from the interface (cdc_acm) or the port (usb-serial) to the device with the ids.
  const fs::path top = fs::canonical(sysfsRoot, ec);
  // At most four directories are tried, starting at the tty's device and moving up, and the search
  // never goes past the sysfs root itself.
  for (int up = 0; up < 4 && !dir.empty() && dir != top; ++up, dir = dir.parent_path()) {
    if (!fs::exists(dir / "idVendor", ec)) continue;
    UsbSerialInfo info;
    info.vendorId = ReadSysfsAttribute(dir / "idVendor");
    info.productId = ReadSysfsAttribute(dir / "idProduct");
    info.manufacturer = ReadSysfsAttribute(dir / "manufacturer");
    info.product = ReadSysfsAttribute(dir / "product");
    info.serial = ReadSysfsAttribute(dir / "serial");
    return info;
  }
  return std::nullopt;
}

}  // namespace zefra
