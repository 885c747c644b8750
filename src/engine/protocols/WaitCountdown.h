#pragma once
#include <cstdint>
#include <string>

namespace zefra {

class SerialLink;
class CUpgradeProgressDlg;

// While it lives, the progress window says what a long wait waits for and how long is left
// ("Waiting for the modem to finish programming, 42 s"), so that a bar at 100% is not all a
// person sees for a minute. Short waits and waits without a progress window show nothing.
class WaitCountdown {
 public:
  WaitCountdown(SerialLink& link, CUpgradeProgressDlg& progress, std::string what,
                double timeoutMs);
  ~WaitCountdown();
  WaitCountdown(const WaitCountdown&) = delete;
  WaitCountdown& operator=(const WaitCountdown&) = delete;

  // Waits shorter than this pass without a word.
  static constexpr double kShownFromMs = 2000;

  // What a wait for this answer waits for: "the modem to finish programming", or the answer
  // itself ("the modem's answer \"OK\"").
  static std::string Describe(const std::string& answer);
  // "Waiting for " + what + ", 42 s": the seconds left, rounded up.
  static std::string Text(const std::string& what, uint32_t msLeft);

 private:
  SerialLink& link_;
  CUpgradeProgressDlg& progress_;
  bool shown_ = false;
};

}  // namespace zefra
