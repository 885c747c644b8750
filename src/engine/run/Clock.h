#pragma once
#include <cstdint>

namespace zefra {

// A millisecond tick that wraps at 32 bits, like the time-outs it measures.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t GetTickCount() = 0;
};

// The monotonic clock of the machine, truncated to 32 bits.
class SystemClock : public Clock {
 public:
  uint32_t GetTickCount() override;
};

}  // namespace zefra
