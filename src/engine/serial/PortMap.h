#pragma once
#include <map>
#include <string>
#include <vector>

namespace zefra {

// Which device stands behind each "COMn" name. Filled, each source only for numbers still
// free: the ZEFRA_PORTS variable ("COM1=/dev/pts/3,COM2=/dev/ttyUSB0"), then the per-user
// file of "COMn DEVICE" lines, then the serial devices present (USB modems, then UARTs with
// real hardware), numbered in order from the lowest free number.
class PortMap {
 public:
  // The map of this machine and user. Entries of ZEFRA_PORTS or the file that cannot be
  // read are passed over and, when problems is given, described there.
  static PortMap FromSystem(std::vector<std::string>* problems = nullptr);

  // Adds "COMn=DEVICE" pairs separated by commas. Returns the entries it could not read.
  std::vector<std::string> AddFromSpec(const std::string& spec);
  // Adds the "COMn DEVICE" lines of a file ('#' starts a comment); a missing file adds
  // nothing. Returns the lines it could not read.
  std::vector<std::string> AddFromFile(const std::string& path);
  // Gives each device not mapped yet the lowest free number, in the order given.
  void AddDevices(const std::vector<std::string>& devices);
  // Maps device to the lowest free number (or the number it already has); returns it.
  int Assign(const std::string& device);

  // The device of "COMn" ("" when the name is not mapped or not a COM name).
  std::string DeviceOf(const std::string& portName) const;
  // The number device is mapped to, 0 when it is not.
  int NumberOf(const std::string& device) const;
  const std::map<int, std::string>& Entries() const { return entries_; }

  // "COM12" -> 12; 0 for anything else.
  static int ParsePortName(const std::string& name);
  // $XDG_CONFIG_HOME/Korvo/zefra-ports, or ~/.config/Korvo/zefra-ports.
  static std::string UserFilePath();
  // The serial devices present under devDir, as seen through sysDir (/sys/class/tty):
  // ttyACM*, ttyUSB*, then ttyS* whose UART type is known, each group in numeric order.
  static std::vector<std::string> SerialDevicesPresent(const std::string& devDir = "/dev",
                                                       const std::string& sysDir =
                                                           "/sys/class/tty");

  static constexpr int kMaxNumber = 255;

 private:
  bool Add(int n, const std::string& device);
  std::map<int, std::string> entries_;
};

}  // namespace zefra
