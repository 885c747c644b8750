#pragma once
#include <memory>
#include <string>

#include "serial/SerialPort.h"
#include "serial/SerialPortFactory.h"

namespace zefra {

// A serial port through the Win32 communications calls: exclusive open (share mode 0), the
// line configuration as a DCB, reads that return at once, writes bounded by the per-byte write
// time-out, the error mask of ClearCommError. The handle is opened for overlapped I/O so that
// a wait for bytes can sleep on the port's event (WaitCommEvent, EV_RXCHAR) instead of reading
// in a loop; every call still completes before it returns.
class Win32SerialPort : public SerialPort {
 public:
  // Opens device (a path such as "\\.\COM3") for the port called name. Never waits.
  static OpenResult Open(const std::string& name, const std::string& device);
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  const std::string& Name() const override { return name_; }
  bool SetupComm(uint32_t inQueue, uint32_t outQueue) override;
  bool SetCommState(const LineConfig& dcb) override;
  bool GetCommState(LineConfig& dcb) override;
  bool SetCommTimeouts(const CommTimeouts& timeouts) override;
  uint32_t WriteFile(const char* data, uint32_t cb) override;
  uint32_t ReadFile(char* buf, uint32_t cb) override;
  uint32_t ClearCommError() override;
  bool PurgeOutput() override;
  bool CloseHandle() override;
  // The event of the pending WaitCommEvent, as the 32-bit value of its handle (HandleToLong):
  // set when bytes arrived since the last read that found none.
  int WaitDescriptor() const override;
  bool IsLost() const override { return lost_; }

 private:
  Win32SerialPort(std::string name, void* handle);
  // Reads the error mask and the input queue's fill (into queued_); false when the port is
  // gone.
  bool Poll();
  void ArmWait();
  void NoteFailure();

  std::string name_;
  void* handle_;
  void* readEvent_;
  void* writeEvent_;
  struct PendingWait;  // the OVERLAPPED of WaitCommEvent and the mask it fills
  std::unique_ptr<PendingWait> wait_;
  bool waitPending_ = false;
  uint32_t errors_ = 0;  // error bits read by Poll and not yet handed out
  uint32_t queued_ = 0;  // bytes the input queue held at the last Poll, less those read since
  CommTimeouts timeouts_;
  bool lost_ = false;
};

// The reason an open failed, from GetLastError, with the detail line for the log.
OpenResult DescribeWin32OpenError(const std::string& name, const std::string& device,
                                  unsigned long error);

// The system's text for an error code of GetLastError, without its line end.
std::string Win32ErrorText(unsigned long error);

}  // namespace zefra
