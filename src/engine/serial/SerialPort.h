#pragma once
#include <cstdint>
#include <string>

#include "core/LineConfig.h"

namespace zefra {

// Bits of the communication error mask read by ClearCommError, with Win32's values
// (CE_RXOVER ... CE_TXFULL), spelt apart from the macros of those names in <windows.h>.
struct CommError {
  enum : uint32_t {
    RxOver = 0x0001,
    Overrun = 0x0002,
    RxParity = 0x0004,
    Frame = 0x0008,
    Break = 0x0010,
    TxFull = 0x0100,  // the output queue has no room
  };
};

// The largest 32-bit value (Win32's MAXDWORD): as a read interval, "return at once".
constexpr uint32_t kMaxDword = 0xFFFFFFFFu;

// Read and write time-outs of a port, in the terms the settings speak.
struct CommTimeouts {
  uint32_t ReadIntervalTimeout = 0;
  uint32_t ReadTotalTimeoutMultiplier = 0;
  uint32_t ReadTotalTimeoutConstant = 0;
  uint32_t WriteTotalTimeoutMultiplier = 0;
  uint32_t WriteTotalTimeoutConstant = 0;
};

// One open serial port: the platform layer under the link. Reads never block; a write hands
// over what fits within its time-out budget and says how much that was. Every call is made
// from the engine's one thread.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // The port name it was opened by ("COM3").
  virtual const std::string& Name() const = 0;

  // Sizes of the input and output queues.
  virtual bool SetupComm(uint32_t inQueue, uint32_t outQueue) = 0;
  // Applies a line configuration; false when the device refuses it.
  virtual bool SetCommState(const LineConfig& dcb) = 0;
  // Reads the configuration last applied (the device's own when none was).
  virtual bool GetCommState(LineConfig& dcb) = 0;
  virtual bool SetCommTimeouts(const CommTimeouts& timeouts) = 0;
  // Something the configuration could not do as asked, for the log ("" when none).
  virtual std::string ConfigNote() const { return {}; }

  // Hands up to cb bytes to the port, waiting at most the write time-out for room; returns
  // the number accepted (fewer than cb when the output queue stayed full).
  virtual uint32_t WriteFile(const char* data, uint32_t cb) = 0;
  // Copies up to cb waiting bytes into buf and returns their number; 0 when none waits.
  virtual uint32_t ReadFile(char* buf, uint32_t cb) = 0;
  // Throws away the bytes written that have not gone out yet (the output queue); false when
  // the device refuses.
  virtual bool PurgeOutput() = 0;
  // Returns the error mask (CE_*) and clears its sticky bits.
  virtual uint32_t ClearCommError() = 0;
  virtual bool CloseHandle() = 0;

  // A descriptor that becomes readable when bytes arrive, for the front end's bounded wait;
  // -1 when there is none.
  virtual int WaitDescriptor() const { return -1; }
  // The device went away (hang-up, unplugged): nothing will ever arrive again.
  virtual bool IsLost() const { return false; }
};

}  // namespace zefra
