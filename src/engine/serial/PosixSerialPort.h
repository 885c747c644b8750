#pragma once
#include <string>

#include "serial/SerialPort.h"
#include "serial/SerialPortFactory.h"
#include "serial/TtySettings.h"

namespace zefra {

// A serial port on a POSIX terminal device: exclusive open (an advisory lock on the device
// plus TIOCEXCL), non-blocking reads, writes bounded by the per-byte write time-out, the
// output-queue-full state from the kernel's refusal, every rate (custom ones passed through),
// mark/space parity. The terminal's own settings are restored when it is closed.
class PosixSerialPort : public SerialPort {
 public:
  // Opens device for the port called name ("COM3"). Never blocks.
  static OpenResult Open(const std::string& name, const std::string& device);
  ~PosixSerialPort() override;

  const std::string& Name() const override { return name_; }
  const std::string& Device() const { return device_; }
  bool SetupComm(uint32_t inQueue, uint32_t outQueue) override;
  bool SetCommState(const LineConfig& dcb) override;
  bool GetCommState(LineConfig& dcb) override;
  bool SetCommTimeouts(const CommTimeouts& timeouts) override;
  std::string ConfigNote() const override { return note_; }
  uint32_t WriteFile(const char* data, uint32_t cb) override;
  uint32_t ReadFile(char* buf, uint32_t cb) override;
  bool PurgeOutput() override;
  uint32_t ClearCommError() override;
  bool CloseHandle() override;
  int WaitDescriptor() const override { return fd_; }
  bool IsLost() const override { return lost_; }

 private:
  PosixSerialPort(std::string name, std::string device, int fd);
  void NoteLost(int err);
  uint32_t LineErrorsSinceLastTime();

  std::string name_, device_;
  int fd_;
  SavedTty saved_;
  LineConfig state_;
  bool haveState_ = false;
  CommTimeouts timeouts_;
  std::string note_;
  bool lastWriteRefused_ = false;
  bool lost_ = false;
  struct Counts {
    int frame = 0, parity = 0, overrun = 0, bufOverrun = 0, brk = 0;
  } counts_;
  bool noCounts_ = false;
  bool haveCounts_ = false;
};

// The reason an open failed, from errno, with the detail line for the log and the remedy.
// `holder` names the process that has the device open when the system can tell ("" otherwise);
// `groupName` is the device's group when membership of it would give access.
OpenResult DescribeOpenError(const std::string& name, const std::string& device, int err,
                             const std::string& holder, bool justAppeared,
                             const std::string& groupName);

// The terminal settings that carry out a line configuration.
TtySettings ToTtySettings(const LineConfig& dcb);

// A process other than this one that holds a device open.
struct DeviceHolder {
  std::string name;  // its command name ("ModemManager")
  long pid = 0;      // 0: none found
  std::string Text() const { return name + " (pid " + std::to_string(pid) + ")"; }
};
DeviceHolder FindDeviceHolderProcess(const std::string& device);
// The same as text, "ModemManager (pid 812)", or "" when none is found.
std::string FindDeviceHolder(const std::string& device);

}  // namespace zefra
