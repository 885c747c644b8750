#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "discovery/DeviceListTelephony.h"

namespace zefra {

// The Linux telephony service: the USB modems of the CDC-ACM class that speak AT commands
// (interface protocol 1 to 6) are the line devices, in the order of their tty names (ttyACM0,
// ttyACM1, ...). A line is named "manufacturer product" from the USB device's descriptors,
// with the tty name appended when an earlier line has the same name, and its port name is
// the COMn that the port map gives its device (/dev/ttyACMn).
class SysfsTelephony : public DeviceListTelephony {
 public:
  // Device path -> "COMn", or empty when the map has no COMn for it.
  using PortNameOf = std::function<std::string(const std::string& devicePath)>;

  explicit SysfsTelephony(PortNameOf portNameOf, std::filesystem::path sysfsRoot = "/sys");
  // Where sysfs is mounted; tests point it at a small tree of their own.
  void SetSysfsRoot(std::filesystem::path root) { root_ = std::move(root); }

 protected:
  int32_t LoadDevices(std::vector<LineDevice>& devices) override;
  std::vector<std::string> ProviderFiles() const override { return {"cdc_acm"}; }

 private:
  PortNameOf portNameOf_;
  std::filesystem::path root_;
};

// A USB CDC-ACM modem found in sysfs.
struct UsbModem {
  std::string ttyName;       // "ttyACM0"
  std::string devicePath;    // "/dev/ttyACM0"
  std::string manufacturer;  // USB descriptor strings; empty when the device gives none
  std::string product;
};
// The CDC-ACM modems (AT command interfaces) below sysfsRoot, in tty-name order (ttyACM2
// before ttyACM10).
std::vector<UsbModem> FindUsbModems(const std::filesystem::path& sysfsRoot);
// "manufacturer product", or the one of them the device gives; empty when it gives neither.
std::string UsbModemLabel(const UsbModem& modem);

}  // namespace zefra
