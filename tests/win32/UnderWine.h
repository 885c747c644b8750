#pragma once
#include <cstdlib>

namespace zefra::test {

// Whether the tests run under Wine, which lacks a few things of Windows' serial ports.
bool UnderWine();

// The X display Wine draws on: "" when none is named.
inline const char* DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display ? display : "";
}

}  // namespace zefra::test

// Wine draws its windows on an X display; without one no window can be made.
#define SKIP_WITHOUT_DISPLAY()                                                     \
  if (::zefra::test::UnderWine() && !*::zefra::test::DisplayName())              \
  GTEST_SKIP() << "Wine has no X display (DISPLAY is unset) to make windows on"
