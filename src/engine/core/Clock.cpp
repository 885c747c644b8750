/*
 * Both readings use the steady clock, so they share one origin and ignore changes to the wall
 * clock.
 */
#include "core/Clock.h"

#include <chrono>

namespace zefra {

uint32_t SystemClock::GetTickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Keeps the low 32 bits, so the tick wraps after about 49.7 days.
  return static_cast<uint32_t>(ms.count());
}

uint64_t SystemClock::GetMicroseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace zefra
