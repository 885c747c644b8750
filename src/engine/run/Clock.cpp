/*
 * Reads the steady clock in whole milliseconds and keeps only the low 32 bits, so ticks wrap.
 */
#include "run/Clock.h"

#include <chrono>

namespace zefra {

uint32_t SystemClock::GetTickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

}  // namespace zefra
