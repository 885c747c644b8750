#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace zefra {

// What the USB descriptors say of the device behind a serial port.
struct UsbSerialInfo {
  std::string vendorId;      // "0fe3" (idVendor)
  std::string productId;     // idProduct
  std::string manufacturer;  // descriptor strings; empty when the device gives none
  std::string product;
  std::string serial;
};

// The USB device that devicePath (/dev/ttyACM0, /dev/ttyUSB0 or a link to one) belongs to,
// as sysfs below sysfsRoot shows it; nothing for a device that is not on USB.
std::optional<UsbSerialInfo> FindUsbSerialInfo(const std::string& devicePath,
                                               const std::filesystem::path& sysfsRoot = "/sys");

// The first line of a sysfs attribute, without surrounding blanks; empty when unreadable.
std::string ReadSysfsAttribute(const std::filesystem::path& file);

}  // namespace zefra
