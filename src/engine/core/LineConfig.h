#pragma once
#include <cstdint>

// The line settings applied to a port, with the members and values of the Win32 DCB that the
// settings files and the port set-up speak in. The serial layer translates it to termios.
namespace zefra {

struct LineConfig {
  // Values of Parity, StopBits, fDtrControl and fRtsControl, numbered as the Win32 DCB numbers
  // them (NOPARITY ... SPACEPARITY, ONESTOPBIT ...), but spelt apart from the macros of those
  // names in <windows.h>, which would replace them.
  enum : uint8_t { NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4 };
  enum : uint8_t { OneStopBit = 0, One5StopBits = 1, TwoStopBits = 2 };
  enum : uint8_t { DtrControlDisable = 0, DtrControlEnable = 1 };
  enum : uint8_t { RtsControlDisable = 0, RtsControlEnable = 1 };

  uint32_t DCBlength = 0;
  uint32_t BaudRate = 0;
  uint8_t fBinary = 0;
  uint8_t fParity = 0;
  uint8_t fOutxCtsFlow = 0;
  uint8_t fOutxDsrFlow = 0;
  uint8_t fDtrControl = 0;
  uint8_t fDsrSensitivity = 0;
  uint8_t fTXContinueOnXoff = 0;
  uint8_t fOutX = 0;
  uint8_t fInX = 0;
  uint8_t fErrorChar = 0;
  uint8_t fNull = 0;
  uint8_t fRtsControl = 0;
  uint8_t fAbortOnError = 0;
  uint16_t XonLim = 0;
  uint16_t XoffLim = 0;
  uint8_t ByteSize = 0;
  uint8_t Parity = 0;
  uint8_t StopBits = 0;
  char XonChar = 0;
  char XoffChar = 0;
  char ErrorChar = 0;
  char EofChar = 0;
  char EvtChar = 0;

  bool operator==(const LineConfig& o) const;
  bool operator!=(const LineConfig& o) const { return !(*this == o); }
};

}  // namespace zefra
