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

  // An entry that was refused, and why ("COM99 is out of range (COM1 to COM65)").
  struct Refusal {
    std::string entry;
    std::string reason;
    bool operator==(const Refusal& o) const { return entry == o.entry && reason == o.reason; }
  };

  // Adds "COMn=DEVICE" pairs separated by commas; the good ones are kept whatever the others
  // hold. Returns the entries it refused.
  std::vector<Refusal> AddFromList(const std::string& list);
  // Adds the "COMn DEVICE" lines of a file ('#' starts a comment); a missing file adds
  // nothing. Returns the lines it refused.
  std::vector<Refusal> AddFromFile(const std::string& path);
  // Gives each device not mapped yet the lowest free number, in the order given.
  void AddDevices(const std::vector<std::string>& devices);
  // Maps device to the lowest free number (or the number it already has); returns it.
  int Assign(const std::string& device);

  // The device of "COMn" ("" when the name is not mapped or not a COM name).
  std::string DeviceOf(const std::string& portName) const;
  // The number device is mapped to, 0 when it is not.
  int NumberOf(const std::string& device) const;
  const std::map<int, std::string>& Entries() const { return entries_; }

  // "COM12" -> 12; 0 for anything else, numbers out of range included.
  static int ParsePortName(const std::string& name);
  // "COM" (any letter case) and a number without leading zeros, in range or not.
  static bool LooksLikePortName(const std::string& name);
  // Why name cannot be a port name ("" when it can): "COM99: out of range (COM1 to COM65)".
  static std::string PortNameProblem(const std::string& name);
  // $XDG_CONFIG_HOME/Korvo/zefra-ports, or ~/.config/Korvo/zefra-ports.
  static std::string UserFilePath();
  // The serial devices present under devDir, as seen through sysDir (/sys/class/tty):
  // ttyACM*, ttyUSB*, then ttyS* whose UART type is known, each group in numeric order.
  static std::vector<std::string> SerialDevicesPresent(const std::string& devDir = "/dev",
                                                       const std::string& sysDir =
                                                           "/sys/class/tty");

  // COM1 to COM65: the numbers settings files, labels and probing know.
  static constexpr int kMaxNumber = 65;

 private:
  // "" when added, else why not.
  std::string Add(const std::string& name, const std::string& device);
  std::map<int, std::string> entries_;
};

// The message for a refused entry of source (ZEFRA_PORTS or the file's path):
// ZEFRA_PORTS: "COM99=" left out: COM99: out of range (COM1 to COM65)
std::string DescribeRefusal(const std::string& source, const PortMap::Refusal& refusal);

}  // namespace zefra
