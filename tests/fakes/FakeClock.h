#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/Clock.h"

namespace zefra::test {

// Virtual time: nothing sleeps; waits advance the clock.
//
// Scripted devices (a fake port with bytes due later) register a wake source so that a front
// end skipping idle time can jump straight to the next moment something happens. Declare the
// clock before anything that registers with it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(uint32_t start = 1000) : now_(start) {}
  uint32_t GetTickCount() override { return now_; }
  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t now) { now_ = now; }

  // A source reports whether it has a next event and when (a clock reading).
  using WakeSource = std::function<bool(uint32_t& when)>;
  int AddWakeSource(WakeSource source) {
    sources_[nextId_] = std::move(source);
    return nextId_++;
  }
  void RemoveWakeSource(int id) { sources_.erase(id); }

  // How far to advance for a wait of at most limitMs: up to the earliest event due after
  // now, at least 1 ms (so that a waiting loop always makes progress), at most limitMs.
  uint32_t StepFor(uint32_t limitMs) const {
    if (limitMs == 0) return 0;
    uint32_t step = limitMs;
    for (const auto& [id, source] : sources_) {
      uint32_t when;
      if (source(when)) {
        const uint32_t ahead = when - now_;  // wraps for events already due
        if (ahead > 0 && ahead < step && ahead < 0x80000000u) step = ahead;
        if (ahead == 0 || ahead >= 0x80000000u) step = 1;
      }
    }
    return step < 1 ? 1 : step;
  }

 private:
  uint32_t now_;
  std::map<int, WakeSource> sources_;
  int nextId_ = 1;
};

}  // namespace zefra::test
