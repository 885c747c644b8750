#include "protocols/LinePause.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra {

void LinePause::Start(uint32_t ms) {
  endUs_ = ms ? ctx_.clock.GetMicroseconds() + uint64_t{ms} * 1000u : 0;
}

void LinePause::Learn(uint64_t lateUs) {
  // Quick to follow a rising lateness, slow to forget it: a line written late costs the
  // whole transfer, a little time awake costs little.
  if (lateUs > earlyUs_)
    earlyUs_ += (lateUs - earlyUs_ + 1) / 2;
  else
    earlyUs_ -= (earlyUs_ - lateUs) / 16;
  earlyUs_ = std::min(earlyUs_, kMaxEarlyWakeUs);
}

void LinePause::Finish() {
  const uint64_t end = endUs_;
  endUs_ = 0;
  if (end == 0) return;
  for (;;) {
    if (ctx_.doc.m_bAbortRequested) return;
    ctx_.ui.PumpWaitingMessages();
    const uint64_t now = ctx_.clock.GetMicroseconds();
    if (now >= end || ctx_.doc.m_bAbortRequested) return;
    const uint64_t left = end - now;
    if (left > earlyUs_) {
      const uint64_t target = end - earlyUs_;
      ctx_.ui.WaitForEventsMicro(-1, target - now);
      // A wake before the target came from an event, and says nothing about the timer.
      const uint64_t woke = ctx_.clock.GetMicroseconds();
      if (woke >= target) Learn(woke - target);
    }
    // Short of the end by less than a sleep's lateness: stay awake. Yielding here would hand
    // the processor to any other program for a whole time slice.
  }
}

}  // namespace zefra
