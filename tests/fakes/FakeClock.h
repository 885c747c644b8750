#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "run/Clock.h"

namespace zefra::test {

// Virtual time: nothing sleeps; waits advance the clock.
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint32_t start = 1000) : now_(start) {}
  uint32_t GetTickCount() override { return now_; }
  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t now) { now_ = now; }

 private:
  uint32_t now_;
};

}  // namespace zefra::test
