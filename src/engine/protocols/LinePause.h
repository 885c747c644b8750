#pragma once
#include <cstdint>

namespace zefra {

struct EngineContext;

// The pause a modem is promised after an image line. It must last its time and not much
// more: a system timer wakes a sleeper late (a couple of hundred microseconds is common, more
// on a busy or virtual machine), and over thousands of lines that lateness adds up to
// seconds. So the sleep asks to wake early by the lateness the earlier sleeps showed, and the
// rest of the pause is spent dispatching events until the clock reaches its end. Ends early
// only on the abort flag.
class LinePause {
 public:
  explicit LinePause(EngineContext& ctx) : ctx_(ctx) {}

  // A pause of ms milliseconds from now (0: none).
  void Start(uint32_t ms);
  // Waits until the pause started last has passed; then there is none.
  void Finish();
  void Cancel() { endUs_ = 0; }

  // The lateness learnt so far, in microseconds.
  uint64_t EarlyWakeUs() const { return earlyUs_; }

  // Beyond this the sleeps are not shortened any further: the rest of a pause is spent awake.
  static constexpr uint64_t kMaxEarlyWakeUs = 1000;

 private:
  void Learn(uint64_t lateUs);

  EngineContext& ctx_;
  uint64_t endUs_ = 0;    // on the clock's microseconds; 0: no pause running
  uint64_t earlyUs_ = 0;  // how much earlier than the end a sleep asks to wake
};

}  // namespace zefra
