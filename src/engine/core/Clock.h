#pragma once
#include <cstdint>

namespace zefra {

// A millisecond tick that wraps at 32 bits, like the time-outs it measures.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t GetTickCount() = 0;
  // The same clock in microseconds, for pauses that must last their time and not a tick
  // more (the pace between image lines). By default the tick, scaled.
  virtual uint64_t GetMicroseconds() { return uint64_t{GetTickCount()} * 1000u; }
};

// The monotonic clock of the machine, truncated to 32 bits.
class SystemClock : public Clock {
 public:
  uint32_t GetTickCount() override;
  uint64_t GetMicroseconds() override;
};

}  // namespace zefra
