#include "discovery/SysfsTelephony.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <tuple>

namespace zefra {
namespace fs = std::filesystem;
namespace {

// The first line of a sysfs attribute, without surrounding blanks; empty when unreadable.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const char* blanks = " \t\r\n";
  const size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// The communications class with the abstract-control-model subclass: what cdc_acm serves.
bool IsCdcAcmInterface(const fs::path& interface) {
  return ReadAttribute(interface / "bInterfaceClass") == "02" &&
         ReadAttribute(interface / "bInterfaceSubClass") == "02";
}

// ttyACM10 sorts after ttyACM2.
bool TtyNameLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    const size_t digits = s.find_last_not_of("0123456789") + 1;
    const std::string number = s.substr(digits);
    return std::make_tuple(s.substr(0, digits), number.size(), number);
  };
  return split(a) < split(b);
}

}  // namespace

std::vector<UsbModem> FindUsbModems(const fs::path& sysfsRoot) {
  std::vector<UsbModem> modems;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sysfsRoot / "class" / "tty", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyACM", 0) != 0) continue;
    // device -> the USB interface; its parent is the USB device with the descriptors.
    const fs::path interface = fs::canonical(entry.path() / "device", ec);
    if (ec || !IsCdcAcmInterface(interface)) {
      ec.clear();
      continue;
    }
    const fs::path usbDevice = interface.parent_path();
    modems.push_back({name, "/dev/" + name, ReadAttribute(usbDevice / "manufacturer"),
                      ReadAttribute(usbDevice / "product")});
  }
  std::sort(modems.begin(), modems.end(), [](const UsbModem& a, const UsbModem& b) {
    return TtyNameLess(a.ttyName, b.ttyName);
  });
  return modems;
}

std::string UsbModemLabel(const UsbModem& modem) {
  if (modem.manufacturer.empty()) return modem.product;
  if (modem.product.empty()) return modem.manufacturer;
  return modem.manufacturer + " " + modem.product;
}

SysfsTelephony::SysfsTelephony(PortNameOf portNameOf, fs::path sysfsRoot)
    : portNameOf_(std::move(portNameOf)), root_(std::move(sysfsRoot)) {}

int32_t SysfsTelephony::LoadDevices(std::vector<LineDevice>& devices) {
  for (const UsbModem& modem : FindUsbModems(root_)) {
    LineDevice line;
    line.name = UsbModemLabel(modem);
    line.hasName = !line.name.empty();
    line.portName = portNameOf_ ? portNameOf_(modem.devicePath) : std::string();
    devices.push_back(std::move(line));
  }
  return 0;
}

}  // namespace zefra
