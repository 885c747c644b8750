#pragma once
#include <cstdint>

namespace zefra {

// The line settings of a terminal device in plain terms, so that the Linux-specific ioctls
// (any rate, mark and space parity) stay in one file.
struct TtySettings {
  uint32_t rate = 9600;
  int dataBits = 8;      // 5..8
  char parity = 'N';     // N E O M S
  bool parityCheck = false;
  int stopBits = 1;      // 1 or 2
  bool rtsCts = false;   // output paced by CTS
  bool xonOut = false;   // output paced by XON/XOFF
  bool xonIn = false;    // input paced by XON/XOFF
  char xonChar = 0x11;
  char xoffChar = 0x13;
};

// Puts the device in raw, non-blocking-read mode with these settings; false (errno set) when
// the driver refuses.
bool ApplyTtySettings(int fd, const TtySettings& s);
// Reads the device's current settings.
bool ReadTtySettings(int fd, TtySettings& s);
// Raw mode keeping the current rate and character format (done at open).
bool MakeTtyRaw(int fd);

// Saves and restores the whole terminal state, whatever it is.
struct SavedTty {
  unsigned char bytes[128];
  bool valid = false;
};
bool SaveTty(int fd, SavedTty& saved);
bool RestoreTty(int fd, const SavedTty& saved);

}  // namespace zefra
