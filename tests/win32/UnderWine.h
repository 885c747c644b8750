#pragma once

namespace zefra::test {

// Whether the tests run under Wine, which lacks a few things of Windows' serial ports.
bool UnderWine();

}  // namespace zefra::test
