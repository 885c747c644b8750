#include "discovery/SysfsTelephony.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <tuple>

#include "core/Platform.h"
#include "discovery/UsbSerialInfo.h"

namespace zefra {
namespace fs = std::filesystem;
namespace {

std::string ReadAttribute(const fs::path& file) { return ReadSysfsAttribute(file); }

// The communications class with the abstract-control-model subclass (what cdc_acm serves)
// and an AT command set (protocols 1 to 6: V.250, PCCA-101, GSM, 3G, CDMA). Boards that use
// the class as a plain serial line (many microcontroller boards) give protocol 0: no modem.
bool IsCdcAcmModemInterface(const fs::path& interface) {
  if (ReadAttribute(interface / "bInterfaceClass") != "02" ||
      ReadAttribute(interface / "bInterfaceSubClass") != "02")
    return false;
  const std::string protocol = ReadAttribute(interface / "bInterfaceProtocol");
  return protocol.size() == 2 && protocol[0] == '0' && protocol[1] >= '1' && protocol[1] <= '6';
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
    const std::string name = platform::Utf8FromPath(entry.path().filename());
    if (name.rfind("ttyACM", 0) != 0) continue;
    // device -> the USB interface; its parent is the USB device with the descriptors.
    const fs::path interface = fs::canonical(entry.path() / "device", ec);
    if (ec || !IsCdcAcmModemInterface(interface)) {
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
  std::map<std::string, int> seen;  // label -> modems with it so far
  for (const UsbModem& modem : FindUsbModems(root_)) {
    LineDevice line;
    line.name = UsbModemLabel(modem);
    // Identical modems: the later ones carry their device name, so that the label chosen
    // is the modem opened.
    if (seen[line.name]++ > 0) line.name += (line.name.empty() ? "" : " ") + modem.ttyName;
    line.hasName = !line.name.empty();
    line.portName = portNameOf_ ? portNameOf_(modem.devicePath) : std::string();
    devices.push_back(std::move(line));
  }
  return 0;
}

}  // namespace zefra
