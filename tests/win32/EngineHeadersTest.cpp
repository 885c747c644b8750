// <windows.h> first, then every engine header: its macros (NOPARITY, CE_TXFULL, MAXDWORD...)
// must not reach into the engine's names.
#include <windows.h>

#include "AllEngineHeaders.h"

#include <gtest/gtest.h>

namespace zefra {

TEST(EngineHeadersAfterWindows, LineSettingsBuildTheDcbWin32Expects) {
  // Each row pairs list indices with the Win32 values expected: parity indices 0 to 4 run even,
  // odd, mark, space, none, and flow indices 0 to 3 each set a different mix of CTS, XON/XOFF out,
  // XON/XOFF in and DSR.
  struct Row {
    int parityIndex, stopBitsIndex, flowIndex;
    BYTE parity, stopBits;
    bool cts, outX, inX, dsr;
  };
  const Row rows[] = {
      {0, 0, 0, EVENPARITY, ONESTOPBIT, true, false, false, false},
      {1, 1, 1, ODDPARITY, TWOSTOPBITS, false, true, true, false},
      {2, 0, 2, MARKPARITY, ONESTOPBIT, false, false, false, false},
      {3, 1, 3, SPACEPARITY, TWOSTOPBITS, false, true, false, true},
      {4, 0, 0, NOPARITY, ONESTOPBIT, true, false, false, false},
  };
  for (const Row& r : rows) {
    LineConfig dcb;
    // A null result means the settings were accepted.
    ASSERT_EQ(BuildLineConfig(r.parityIndex, 0, r.stopBitsIndex, r.flowIndex, dcb), nullptr);
    EXPECT_EQ(dcb.Parity, r.parity) << r.parityIndex;
    // fParity is on exactly when a parity other than none is set.
    EXPECT_EQ(dcb.fParity, r.parity == NOPARITY ? 0 : 1) << r.parityIndex;
    EXPECT_EQ(dcb.StopBits, r.stopBits) << r.stopBitsIndex;
    EXPECT_EQ(dcb.fOutxCtsFlow != 0, r.cts) << r.flowIndex;
    EXPECT_EQ(dcb.fOutX != 0, r.outX) << r.flowIndex;
    EXPECT_EQ(dcb.fInX != 0, r.inX) << r.flowIndex;
    EXPECT_EQ(dcb.fOutxDsrFlow != 0, r.dsr) << r.flowIndex;
    EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_ENABLE);
    EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_ENABLE);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  }
  EXPECT_EQ(LinkTimeouts(1).ReadIntervalTimeout, MAXDWORD);
  // The engine's transmit-full code must equal the Win32 CE_TXFULL bit, so error bits compare
  // directly.
  EXPECT_EQ(uint32_t{CommError::TxFull}, DWORD{CE_TXFULL});
}

}  // namespace zefra
