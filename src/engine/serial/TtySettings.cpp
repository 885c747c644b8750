// termios2 gives every rate (BOTHER) and mark/space parity (CMSPAR); its header clashes with
// <termios.h>, so it lives alone here.
#include "serial/TtySettings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstring>

namespace zefra {

namespace {

// Rates with a fixed B-code. Any other rate is set as BOTHER with the exact value in c_ospeed.
struct RateCode {
  uint32_t rate;
  unsigned code;
};
const RateCode kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

void SetRate(termios2& t, uint32_t rate) {
  // Both the output field and the input field (shifted by IBSHIFT) are cleared first, because
  // OR-ing a new code over an old one would mix their bits.
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  unsigned code = BOTHER;
  // The loop has no break, but the rates are unique, so at most one entry matches: 38400 gives
  // B38400, and 250000 matches none and stays BOTHER with c_ospeed 250000.
  for (const auto& r : kRates)
    if (r.rate == rate) code = r.code;
  t.c_cflag |= code;
  t.c_ospeed = rate;
  t.c_ispeed = rate;  // input follows output (input CBAUD field left 0)
}

}  // namespace

// Only the processing flags are cleared, so the rate, size and parity the device already has stay
// as they are.
bool MakeTtyRaw(int fd) {
  termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  // With VMIN and VTIME both 0, a read returns at once with whatever has arrived, or 0 when
  // nothing has.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

// Every flag word and every control character is rebuilt from s, so nothing from an earlier
// setting survives except the fields termios2 keeps outside these.
bool ApplyTtySettings(int fd, const TtySettings& s) {
  termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag = 0;
  // INPCK is set only while parity is on, so 'N' with parityCheck reads back from ReadTtySettings
  // with parityCheck false.
  if (s.parityCheck && s.parity != 'N') t.c_iflag |= INPCK;
  if (s.xonOut) t.c_iflag |= IXON;
  if (s.xonIn) t.c_iflag |= IXOFF;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CREAD | CLOCAL;
  switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    // Any dataBits outside 5..7 gives 8 bits, and any stopBits other than 2 gives one stop bit.
    default: t.c_cflag |= CS8; break;
  }
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  // CMSPAR turns parity into a fixed bit: with PARODD it is mark, without it space. An unknown
  // letter means no parity.
  switch (s.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.rtsCts) t.c_cflag |= CRTSCTS;
  std::memset(t.c_cc, 0, sizeof t.c_cc);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  t.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
  SetRate(t, s.rate);
  return ioctl(fd, TCSETS2, &t) == 0;
}

bool ReadTtySettings(int fd, TtySettings& s) {
  termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  s.rate = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  // This decoding is the reverse of the switch in ApplyTtySettings, so M, S, O and E read back as
  // they were set.
  if (!(t.c_cflag & PARENB)) s.parity = 'N';
  else if (t.c_cflag & CMSPAR) s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  else s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  s.parityCheck = (t.c_iflag & INPCK) != 0;
  s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  s.xonOut = (t.c_iflag & IXON) != 0;
  s.xonIn = (t.c_iflag & IXOFF) != 0;
  s.xonChar = static_cast<char>(t.c_cc[VSTART]);
  s.xoffChar = static_cast<char>(t.c_cc[VSTOP]);
  return true;
}

bool SaveTty(int fd, SavedTty& saved) {
  // The whole termios2 is copied as raw bytes. The static_assert fails the build if it outgrows
  // the 128-byte buffer.
  static_assert(sizeof(termios2) <= sizeof saved.bytes, "termios2 fits");
  termios2 t;
  saved.valid = ioctl(fd, TCGETS2, &t) == 0;
  if (saved.valid) std::memcpy(saved.bytes, &t, sizeof t);
  return saved.valid;
}

bool RestoreTty(int fd, const SavedTty& saved) {
  // A failed SaveTty leaves valid false, so the restore does nothing and reports failure.
  if (!saved.valid) return false;
  termios2 t;
  std::memcpy(&t, saved.bytes, sizeof t);
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace zefra
