/*
 * Checks the text given for each telephony line error code. Codes 0x80000001 to 0x80000056 map to
 * their names, except two numbers that report an unused constant. Zero reads as no error, and any
 * other value is shown as unknown in lowercase hex without padding.
 */
#include <gtest/gtest.h>

#include <set>

#include "discovery/LineErrors.h"

namespace zefra {
namespace {

// Code 0x80000057 gives the same name as 0x8000000C, and 0x80000000 just below the range is
// unknown.
TEST(LineErrorText, NamesTheCodes) {
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "LINEERR No Error"},
      {0x80000001, "LINEERR_ALLOCATED"},
      {0x80000003, "LINEERR_BEARERMODEUNAVAIL"},
      {0x80000004, "LINEERR Unused constant, ERROR!!"},
      {0x80000005, "LINEERR_CALLUNAVAIL"},
      {0x8000000C, "LINEERR_INCOMPATIBLEAPIVERSION"},
      {0x80000030, "LINEERR_INVALMESSAGEID"},
      {0x80000031, "LINEERR Unused constant, ERROR!!"},
      {0x80000032, "LINEERR_INVALPARAM"},
      {0x80000049, "LINEERR_OPERATIONUNAVAIL"},
      {0x80000056, "LINEERR_NOMULTIPLEINSTANCE"},
      {0x80000057, "LINEERR_INCOMPATIBLEAPIVERSION"},
      {0x80000058, "Unknown TAPI line error code: 0x80000058"},
      {0x80000000, "Unknown TAPI line error code: 0x80000000"},
      {0xFFFFFFFF, "Unknown TAPI line error code: 0xffffffff"},
      {5, "Unknown TAPI line error code: 0x5"},
      {0x49, "Unknown TAPI line error code: 0x49"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LineErrorText(static_cast<int32_t>(c.code)), c.text) << std::hex << c.code;
}

// The range holds 0x56 numbers; leaving out the two unused ones, 84 distinct names prove that no
// two codes share one.
TEST(LineErrorText, EveryAssignedCodeHasItsOwnName) {
  std::set<std::string> names;
  for (uint32_t code = 0x80000001; code <= 0x80000056; ++code) {
    const std::string text = LineErrorText(static_cast<int32_t>(code));
    if (code == 0x80000004 || code == 0x80000031) continue;
    // An rfind at position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(text.rfind("LINEERR_", 0), 0u) << std::hex << code;
    names.insert(text);
  }
  EXPECT_EQ(names.size(), 84u);  // 86 numbers, two of them never assigned
}

// Pairs each constant with its own spelling, so the header values and the table's names must
// agree.
#define NAMED(c) {c, #c}
TEST(LineErrorText, NamedConstantsMatchTheTable) {
  const std::pair<int32_t, const char*> constants[] = {
      NAMED(LINEERR_ALLOCATED),          NAMED(LINEERR_BADDEVICEID),
      NAMED(LINEERR_INCOMPATIBLEAPIVERSION), NAMED(LINEERR_INCOMPATIBLEEXTVERSION),
      NAMED(LINEERR_INUSE),              NAMED(LINEERR_INVALAPPHANDLE),
      NAMED(LINEERR_INVALAPPNAME),       NAMED(LINEERR_INVALCALLHANDLE),
      NAMED(LINEERR_INVALCALLPARAMS),    NAMED(LINEERR_INVALCALLSELECT),
      NAMED(LINEERR_INVALDEVICECLASS),   NAMED(LINEERR_INVALLINEHANDLE),
      NAMED(LINEERR_INVALPRIVSELECT),    NAMED(LINEERR_NODEVICE),
      NAMED(LINEERR_NODRIVER),           NAMED(LINEERR_NOMEM),
      NAMED(LINEERR_OPERATIONFAILED),    NAMED(LINEERR_OPERATIONUNAVAIL),
      NAMED(LINEERR_RESOURCEUNAVAIL),    NAMED(LINEERR_STRUCTURETOOSMALL),
      NAMED(LINEERR_UNINITIALIZED),      NAMED(LINEERR_NOMULTIPLEINSTANCE),
  };
  for (const auto& c : constants) EXPECT_EQ(LineErrorText(c.first), c.second);
}
#undef NAMED

}  // namespace
}  // namespace zefra
