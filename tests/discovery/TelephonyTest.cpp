// The line service shared by the backends, and the backend for systems without one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fakes/FakeTelephony.h"
#include "discovery/UnavailableTelephony.h"

namespace zefra {
namespace {

using test::FakeTelephony;

// Every call, lineInitialize included, is refused with LINEERR_OPERATIONUNAVAIL, whatever handles,
// versions or buffers it is given.
TEST(UnavailableTelephony, EveryOperationIsUnavailable) {
  UnavailableTelephony t;
  LineBuffer buf(2024);
  LINECALLPARAMS params{};
  HLINEAPP app = 0;
  HLINE line = 0;
  HCALL call = 0;
  uint32_t count = 0;
  // Each call is wrapped in a lambda so that one loop checks all ten, and the index streamed into
  // the failure message names the call that broke. The handles of 1 were never issued; the answer
  // must not depend on them.
  const std::vector<std::function<int32_t()>> ops = {
      [&] { return t.lineInitialize(&app, "Korvo Zefra", &count); },
      [&] { return t.lineGetProviderList(kTapiVersion14, buf); },
      [&] { return t.lineGetDevCaps(1, 0, kTapiVersion14, 0, buf); },
      [&] { return t.lineOpen(1, 0, &line, kTapiVersion14, 0, 0, 1, 0, &params); },
      [&] { return t.lineGetLineDevStatus(1, buf); },
      [&] { return t.lineMakeCall(1, &call, nullptr, 0, &params); },
      [&] { return t.lineGetID(1, 0, 0, LINECALLSELECT_LINE, buf, kClassPortName); },
      [&] { return t.lineDrop(1, nullptr, 0); },
      [&] { return t.lineClose(1); },
      [&] { return t.lineShutdown(1); },
  };
  for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i](), LINEERR_OPERATIONUNAVAIL) << i;
  EXPECT_EQ(t.LentPort(1), nullptr);
}

// Two lines: device 0 named "Korvo Tessin" on COM3, and device 1 with no name. SetUp asserts that
// initialising succeeds, and the tests rely on count then being 2.
class LineServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tapi.devices = {FakeTelephony::Line("Korvo Tessin", "COM3"), FakeTelephony::UnnamedLine()};
    ASSERT_EQ(tapi.lineInitialize(&app, "Korvo Zefra", &count), 0);
  }
  FakeTelephony tapi;
  HLINEAPP app = 0;
  uint32_t count = 0;
};

TEST_F(LineServiceTest, DevCapsSaysWhatItNeedsWhenTheBufferIsSmall) {
  EXPECT_EQ(count, 2u);
  // Device 0 must still answer after the list is emptied, so the service keeps the list it handed
  // out at initialise time.
  tapi.devices.clear();  // the application keeps the list it was given
  // There is room for the fixed part plus 4 bytes, but "Korvo Tessin" takes 13 with its NUL. The
  // call still returns 0: it flags TooSmall, asks for kFixedSize + 13, and leaves the name size at
  // 0 instead of writing part of the name.
  LineBuffer small(DevCaps::kFixedSize + 4);
  ASSERT_EQ(tapi.lineGetDevCaps(app, 0, kTapiVersion14, 0, small), 0);
  EXPECT_TRUE(small.TooSmall());
  EXPECT_EQ(small.NeededSize(), DevCaps::kFixedSize + sizeof("Korvo Tessin"));
  EXPECT_EQ(small.Word(DevCaps::kLineNameSize), 0u);

  // The buffer is grown to exactly the size asked for, so the second call fits with nothing to
  // spare. The name is written with its terminating NUL, which sizeof counts.
  small.Grow(small.NeededSize());
  ASSERT_EQ(tapi.lineGetDevCaps(app, 0, kTapiVersion14, 0, small), 0);
  EXPECT_FALSE(small.TooSmall());
  EXPECT_EQ(small.UsedSize(), small.NeededSize());
  EXPECT_EQ(small.Bytes(small.Word(DevCaps::kLineNameOffset),
                        small.Word(DevCaps::kLineNameSize)),
            std::string("Korvo Tessin", sizeof("Korvo Tessin")));
  EXPECT_EQ(small.Word(DevCaps::kStringFormat), STRINGFORMAT_ASCII);

  // The unnamed line reports a name size of 0. Device 2 is one past the count of 2. app + 99 is a
  // handle never issued. A 16-byte buffer is refused outright with STRUCTURETOOSMALL, instead of
  // being flagged like the buffer above.
  LineBuffer caps(2024);
  ASSERT_EQ(tapi.lineGetDevCaps(app, 1, kTapiVersion14, 0, caps), 0);
  EXPECT_EQ(caps.Word(DevCaps::kLineNameSize), 0u);
  EXPECT_EQ(tapi.lineGetDevCaps(app, 2, kTapiVersion14, 0, caps), LINEERR_BADDEVICEID);
  EXPECT_EQ(tapi.lineGetDevCaps(app + 99, 0, kTapiVersion14, 0, caps), LINEERR_INVALAPPHANDLE);
  LineBuffer tiny(16);
  EXPECT_EQ(tapi.lineGetDevCaps(app, 0, kTapiVersion14, 0, tiny), LINEERR_STRUCTURETOOSMALL);
}

// The device tops out at 1.3. Asking for 1.4 fails in both lineGetDevCaps and lineOpen, and asking
// for 1.3 succeeds in both.
TEST(LineService, ADeviceRefusesVersionsOutsideItsRange) {
  FakeTelephony tapi;
  LineDevice old = FakeTelephony::Line("Old modem");
  old.highestApiVersion = kTapiVersion13;
  tapi.devices = {old};
  HLINEAPP app = 0;
  uint32_t count = 0;
  ASSERT_EQ(tapi.lineInitialize(&app, "Korvo Zefra", &count), 0);
  LineBuffer caps(2024);
  HLINE line = 0;
  EXPECT_EQ(tapi.lineGetDevCaps(app, 0, kTapiVersion14, 0, caps), LINEERR_INCOMPATIBLEAPIVERSION);
  EXPECT_EQ(tapi.lineOpen(app, 0, &line, kTapiVersion14, 0, 0, 1, 0, nullptr),
            LINEERR_INCOMPATIBLEAPIVERSION);
  EXPECT_EQ(tapi.lineGetDevCaps(app, 0, kTapiVersion13, 0, caps), 0);
  EXPECT_EQ(tapi.lineOpen(app, 0, &line, kTapiVersion13, 0, 0, 1, 0, nullptr), 0);
}

TEST_F(LineServiceTest, GetIdAnswersThePortNameOfTheLine) {
  HLINE line = 0;
  ASSERT_EQ(tapi.lineOpen(app, 0, &line, kTapiVersion14, 0, 0, 1, LINEMEDIAMODE_DATAMODEM,
                          nullptr),
            0);
  LineBuffer id(2024);
  ASSERT_EQ(tapi.lineGetID(line, 0, 0, LINECALLSELECT_LINE, id, kClassPortName), 0);
  // The port name sits at the VarString's own offset and size: "COM3" plus its NUL is 5 bytes.
  EXPECT_EQ(id.Bytes(id.Word(VarString::kStringOffset), id.Word(VarString::kStringSize)),
            std::string("COM3", 5));
  // This line lends no open port, and knows no other class.
  EXPECT_EQ(tapi.lineGetID(line, 0, 0, LINECALLSELECT_LINE, id, kClassDataModem),
            LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(tapi.lineGetID(line, 0, 0, LINECALLSELECT_LINE, id, "wave/in"),
            LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(tapi.lineGetID(line + 99, 0, 0, LINECALLSELECT_LINE, id, kClassPortName),
            LINEERR_INVALLINEHANDLE);

  // The line without a port opens fine, but asking for its port name fails with OPERATIONFAILED,
  // not with INVALDEVICECLASS.
  HLINE unnamed = 0;  // a line without a port
  ASSERT_EQ(tapi.lineOpen(app, 1, &unnamed, kTapiVersion14, 0, 0, 1, 0, nullptr), 0);
  EXPECT_EQ(tapi.lineGetID(unnamed, 0, 0, LINECALLSELECT_LINE, id, kClassPortName),
            LINEERR_OPERATIONFAILED);
}

TEST_F(LineServiceTest, ShutdownReleasesWhatTheApplicationHeld) {
  HLINE line = 0;
  HCALL call = 0;
  ASSERT_EQ(tapi.lineOpen(app, 0, &line, kTapiVersion14, 0, 0, 1, 0, nullptr), 0);
  // Any non-negative result counts as success for lineMakeCall here.
  EXPECT_GE(tapi.lineMakeCall(line, &call, nullptr, 0, nullptr), 0);
  EXPECT_EQ(tapi.OpenLines(), 1u);
  EXPECT_EQ(tapi.OpenCalls(), 1u);
  // Shutting the application down closes its open line and call. After that, their handles are
  // unknown, and so is the application handle itself, so a second shutdown is refused.
  EXPECT_EQ(tapi.lineShutdown(app), 0);
  EXPECT_EQ(tapi.OpenApps() + tapi.OpenLines() + tapi.OpenCalls(), 0u);
  EXPECT_EQ(tapi.lineClose(line), LINEERR_INVALLINEHANDLE);
  EXPECT_EQ(tapi.lineDrop(call, nullptr, 0), LINEERR_INVALCALLHANDLE);
  EXPECT_EQ(tapi.lineShutdown(app), LINEERR_INVALAPPHANDLE);
}

TEST(LineService, ProviderListGrowsWithTheProviders) {
  FakeTelephony tapi;
  tapi.providerCount = 300;
  LineBuffer list(2024);
  ASSERT_EQ(tapi.lineGetProviderList(kTapiVersion14, list), 0);
  // 300 entries do not fit in 2024 bytes. The first call still returns 0 and reports the size it
  // needs.
  ASSERT_TRUE(list.TooSmall());
  list.Grow(list.NeededSize());
  ASSERT_EQ(tapi.lineGetProviderList(kTapiVersion14, list), 0);
  EXPECT_FALSE(list.TooSmall());
  EXPECT_EQ(list.Word(ProviderList::kNumProviders), 300u);
  // The last entry points at the last file name.
  const uint32_t entry = list.Word(ProviderList::kProviderListOffset) +
                         299 * ProviderList::kEntrySize;
  const std::string e = list.Bytes(entry, ProviderList::kEntrySize);
  uint32_t size = 0, offset = 0;
  std::memcpy(&size, e.data() + 4, 4);
  std::memcpy(&offset, e.data() + 8, 4);
  // Entry 299 is the 300th. As read here, each entry keeps its file name's size at byte 4 and its
  // offset at byte 8. "fakeprov299.tsp" is 15 characters plus a NUL, so 16 bytes.
  EXPECT_EQ(list.Bytes(offset, size), std::string("fakeprov299.tsp", 16));
}

}  // namespace
}  // namespace zefra
