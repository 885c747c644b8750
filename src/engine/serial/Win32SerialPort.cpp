#include <windows.h>

#include "serial/Win32SerialPort.h"

#include <algorithm>

#include "core/Platform.h"
#include "serial/PosixSerialPort.h"  // DeviceHolder, which the port list shows

namespace zefra {

// The engine's names for the DCB values and error bits must mean what Win32's do.
static_assert(LineConfig::NoParity == NOPARITY && LineConfig::OddParity == ODDPARITY &&
              LineConfig::EvenParity == EVENPARITY && LineConfig::MarkParity == MARKPARITY &&
              LineConfig::SpaceParity == SPACEPARITY);
static_assert(LineConfig::OneStopBit == ONESTOPBIT && LineConfig::One5StopBits == ONE5STOPBITS &&
              LineConfig::TwoStopBits == TWOSTOPBITS);
static_assert(LineConfig::DtrControlEnable == DTR_CONTROL_ENABLE &&
              LineConfig::RtsControlEnable == RTS_CONTROL_ENABLE);
static_assert(CommError::RxOver == CE_RXOVER && CommError::Overrun == CE_OVERRUN &&
              CommError::RxParity == CE_RXPARITY && CommError::Frame == CE_FRAME &&
              CommError::Break == CE_BREAK && CommError::TxFull == CE_TXFULL);
static_assert(kMaxDword == MAXDWORD);
static_assert(sizeof(DCB) == 28, "the DCB the settings speak of");

struct Win32SerialPort::PendingWait {
  OVERLAPPED overlapped{};
  DWORD mask = 0;
};

namespace {

HANDLE H(void* h) { return static_cast<HANDLE>(h); }

// An operation begun on the overlapped handle, waited for at most waitMs (INFINITE: until it
// ends); an operation still running then is cancelled. Returns the bytes moved, or -1 when
// the operation failed.
long Finish(HANDLE port, OVERLAPPED& ov, BOOL started, DWORD waitMs) {
  DWORD moved = 0;
  if (!started) {
    if (GetLastError() != ERROR_IO_PENDING) return -1;
    if (WaitForSingleObject(ov.hEvent, waitMs) != WAIT_OBJECT_0) CancelIo(port);
  }
  if (!GetOverlappedResult(port, &ov, &moved, TRUE)) {
    // Cancelled at the time-out: what went out before still counts.
    return GetLastError() == ERROR_OPERATION_ABORTED ? static_cast<long>(moved) : -1;
  }
  return static_cast<long>(moved);
}

DCB ToDcb(const LineConfig& c) {
  DCB d{};
  d.DCBlength = sizeof d;
  d.BaudRate = c.BaudRate;
  d.fBinary = c.fBinary;
  d.fParity = c.fParity;
  d.fOutxCtsFlow = c.fOutxCtsFlow;
  d.fOutxDsrFlow = c.fOutxDsrFlow;
  d.fDtrControl = c.fDtrControl;
  d.fDsrSensitivity = c.fDsrSensitivity;
  d.fTXContinueOnXoff = c.fTXContinueOnXoff;
  d.fOutX = c.fOutX;
  d.fInX = c.fInX;
  d.fErrorChar = c.fErrorChar;
  d.fNull = c.fNull;
  d.fRtsControl = c.fRtsControl;
  d.fAbortOnError = c.fAbortOnError;
  d.XonLim = c.XonLim;
  d.XoffLim = c.XoffLim;
  d.ByteSize = c.ByteSize;
  d.Parity = c.Parity;
  d.StopBits = c.StopBits;
  d.XonChar = c.XonChar;
  d.XoffChar = c.XoffChar;
  d.ErrorChar = c.ErrorChar;
  d.EofChar = c.EofChar;
  d.EvtChar = c.EvtChar;
  return d;
}

LineConfig FromDcb(const DCB& d) {
  LineConfig c;
  c.DCBlength = d.DCBlength;
  c.BaudRate = d.BaudRate;
  c.fBinary = d.fBinary;
  c.fParity = d.fParity;
  c.fOutxCtsFlow = d.fOutxCtsFlow;
  c.fOutxDsrFlow = d.fOutxDsrFlow;
  c.fDtrControl = d.fDtrControl;
  c.fDsrSensitivity = d.fDsrSensitivity;
  c.fTXContinueOnXoff = d.fTXContinueOnXoff;
  c.fOutX = d.fOutX;
  c.fInX = d.fInX;
  c.fErrorChar = d.fErrorChar;
  c.fNull = d.fNull;
  c.fRtsControl = d.fRtsControl;
  c.fAbortOnError = d.fAbortOnError;
  c.XonLim = d.XonLim;
  c.XoffLim = d.XoffLim;
  c.ByteSize = d.ByteSize;
  c.Parity = d.Parity;
  c.StopBits = d.StopBits;
  c.XonChar = d.XonChar;
  c.XoffChar = d.XoffChar;
  c.ErrorChar = d.ErrorChar;
  c.EofChar = d.EofChar;
  c.EvtChar = d.EvtChar;
  return c;
}

}  // namespace

std::string Win32ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = n && text ? platform::Utf8FromWide(std::wstring(text, n)) : std::string();
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
    s.pop_back();
  return s.empty() ? "error " + std::to_string(error) : s;
}

OpenResult DescribeWin32OpenError(const std::string& name, const std::string& device,
                                  unsigned long error) {
  OpenResult r;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      r.failure = OpenFailure::NotPresent;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      r.failure = OpenFailure::Locked;
      // A modem driver gives its port back only when the telephony line's call has been
      // dropped, which completes after lineDrop returns: worth another try in a moment.
      r.retrySoon = true;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      r.failure = OpenFailure::NoMemory;
      break;
    default:
      r.failure = OpenFailure::Other;
      break;
  }
  r.detail = name + " (" + device + "): " + Win32ErrorText(error);
  return r;
}

OpenResult Win32SerialPort::Open(const std::string& name, const std::string& device) {
  HANDLE h = CreateFileW(platform::WideFromUtf8(device).c_str(), GENERIC_READ | GENERIC_WRITE,
                         0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return DescribeWin32OpenError(name, device, GetLastError());
  // A file or a pipe opens too; only a communications device has a DCB.
  DCB probe{};
  probe.DCBlength = sizeof probe;
  if (!::GetCommState(h, &probe)) {
    const DWORD error = GetLastError();
    ::CloseHandle(h);
    OpenResult r = DescribeWin32OpenError(name, device, error);
    r.failure = OpenFailure::NotPresent;
    return r;
  }
  OpenResult r;
  r.port.reset(new Win32SerialPort(name, h));
  return r;
}

Win32SerialPort::Win32SerialPort(std::string name, void* handle)
    : name_(std::move(name)),
      handle_(handle),
      readEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      wait_(std::make_unique<PendingWait>()) {
  wait_->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetCommMask(H(handle_), EV_RXCHAR);
}

Win32SerialPort::~Win32SerialPort() {
  CloseHandle();
  for (HANDLE e : {H(readEvent_), H(writeEvent_), wait_->overlapped.hEvent})
    if (e) ::CloseHandle(e);
}

void Win32SerialPort::NoteFailure() {
  switch (GetLastError()) {
    case ERROR_IO_PENDING:
    case ERROR_OPERATION_ABORTED:
    case ERROR_NOT_ENOUGH_MEMORY:
      return;
    default:
      lost_ = true;  // the device went away or stopped answering its driver
  }
}

bool Win32SerialPort::SetupComm(uint32_t inQueue, uint32_t outQueue) {
  return handle_ && ::SetupComm(H(handle_), inQueue, outQueue);
}

bool Win32SerialPort::SetCommState(const LineConfig& dcb) {
  DCB d = ToDcb(dcb);
  return handle_ && ::SetCommState(H(handle_), &d);
}

bool Win32SerialPort::GetCommState(LineConfig& dcb) {
  DCB d{};
  d.DCBlength = sizeof d;
  if (!handle_ || !::GetCommState(H(handle_), &d)) return false;
  dcb = FromDcb(d);
  return true;
}

bool Win32SerialPort::SetCommTimeouts(const CommTimeouts& t) {
  COMMTIMEOUTS c{t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                 t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
  if (!handle_ || !::SetCommTimeouts(H(handle_), &c)) return false;
  timeouts_ = t;
  return true;
}

uint32_t Win32SerialPort::WriteFile(const char* data, uint32_t cb) {
  if (!handle_ || lost_ || cb == 0) return 0;
  OVERLAPPED ov{};
  ov.hEvent = H(writeEvent_);
  const BOOL started = ::WriteFile(H(handle_), data, cb, nullptr, &ov);
  // The driver ends the write at its total time-out; the same budget bounds the wait here,
  // for a driver that keeps no time-outs (no budget at all: one second).
  uint64_t budget = uint64_t{timeouts_.WriteTotalTimeoutMultiplier} * cb +
                    timeouts_.WriteTotalTimeoutConstant;
  if (budget == 0) budget = 1000;
  const long moved =
      Finish(H(handle_), ov, started, static_cast<DWORD>(std::min<uint64_t>(budget, MAXDWORD - 1)));
  if (moved < 0) {
    NoteFailure();
    return 0;
  }
  return static_cast<uint32_t>(moved);
}

bool Win32SerialPort::Poll() {
  DWORD errors = 0;
  COMSTAT stat{};
  queued_ = 0;
  if (!handle_ || lost_) return false;
  if (!::ClearCommError(H(handle_), &errors, &stat)) {
    NoteFailure();
    return false;
  }
  errors_ |= errors;
  queued_ = stat.cbInQue;
  return true;
}

uint32_t Win32SerialPort::ReadFile(char* buf, uint32_t cb) {
  if (cb == 0) return 0;
  // A reply read a byte at a time asks the queue's fill once, not once a byte.
  if (queued_ == 0 && !Poll()) return 0;
  if (queued_ == 0) {
    ArmWait();
    return 0;
  }
  // Only what the input queue holds: the read completes at once whatever the time-outs say.
  OVERLAPPED ov{};
  ov.hEvent = H(readEvent_);
  const DWORD want = std::min(cb, queued_);
  const BOOL started = ::ReadFile(H(handle_), buf, want, nullptr, &ov);
  const long got = Finish(H(handle_), ov, started, INFINITE);
  if (got < 0) {
    NoteFailure();
    queued_ = 0;
    return 0;
  }
  queued_ -= std::min(queued_, static_cast<uint32_t>(got));
  return static_cast<uint32_t>(got);
}

void Win32SerialPort::ArmWait() {
  OVERLAPPED& ov = wait_->overlapped;
  if (waitPending_ && HasOverlappedIoCompleted(&ov)) waitPending_ = false;
  if (!waitPending_) {
    ResetEvent(ov.hEvent);
    if (::WaitCommEvent(H(handle_), &wait_->mask, &ov)) {
      SetEvent(ov.hEvent);
    } else if (GetLastError() == ERROR_IO_PENDING) {
      waitPending_ = true;
    } else {
      // No event to sleep on: the wait ends at once and the caller reads again at its pace.
      NoteFailure();
      SetEvent(ov.hEvent);
      return;
    }
  }
  // Bytes that came between the empty read and the arming raise no event of their own.
  if (Poll() && queued_ > 0) SetEvent(ov.hEvent);
}

int Win32SerialPort::WaitDescriptor() const {
  return handle_ ? HandleToLong(wait_->overlapped.hEvent) : -1;
}

uint32_t Win32SerialPort::ClearCommError() {
  Poll();
  const uint32_t mask = errors_;
  errors_ = 0;
  return mask;
}

bool Win32SerialPort::PurgeOutput() {
  return handle_ && ::PurgeComm(H(handle_), PURGE_TXCLEAR);
}

bool Win32SerialPort::CloseHandle() {
  if (!handle_) return true;
  ::SetCommMask(H(handle_), 0);  // ends the pending WaitCommEvent
  ::CancelIo(H(handle_));
  if (waitPending_) {
    DWORD ignored = 0;
    GetOverlappedResult(H(handle_), &wait_->overlapped, &ignored, TRUE);
    waitPending_ = false;
  }
  const bool closed = ::CloseHandle(H(handle_)) != 0;
  handle_ = nullptr;
  return closed;
}

// Windows does not say which process holds a COM port open.
DeviceHolder FindDeviceHolderProcess(const std::string&) { return {}; }

}  // namespace zefra
