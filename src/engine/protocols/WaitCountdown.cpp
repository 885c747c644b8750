/*
 * Shows a live countdown in the progress window during long serial waits. The constructor installs
 * an observer on the link that turns each milliseconds-left report into text and sends it to the
 * window only when the text has changed. The destructor removes the observer and clears the text.
 * Describe names what an awaited answer means, and Text formats the line.
 */
#include "protocols/WaitCountdown.h"

#include <algorithm>

#include "core/ProgressWindow.h"
#include "serial/SerialLink.h"

namespace zefra {

WaitCountdown::WaitCountdown(SerialLink& link, CUpgradeProgressDlg& progress, std::string what,
                             double timeoutMs)
    : link_(link), progress_(progress) {
  // With no window or a wait under 2000 ms, nothing is installed and shown_ stays false, so the
  // destructor leaves the link's observer alone.
  if (!progress_.IsCreated() || timeoutMs < kShownFromMs) return;
  shown_ = true;
  link_.SetWaitObserver([this, what = std::move(what), last = std::string()](
                            uint32_t msLeft) mutable {
    std::string text = Text(what, msLeft);
    // Reports within the same rounded second repeat the text and are skipped.
    if (text == last) return;
    last = text;
    progress_.SetWaitText(text);
  });
}

WaitCountdown::~WaitCountdown() {
  if (!shown_) return;
  link_.SetWaitObserver(nullptr);
  progress_.SetWaitText(std::string());
}

std::string WaitCountdown::Describe(const std::string& answer) {
  struct Known {
    const char* answer;
    const char* what;
  };
  static const Known kKnown[] = {
      {"Erasing\r\n", "the modem to start erasing"},
      {"Programming\r\n", "the modem to start programming"},
      {"Complete\r\n", "the modem to finish programming"},
      {" SUCCESSFUL\r\n", "the modem to finish programming"},
      {"Program was successful\r\n", "the modem to finish programming"},
  };
  for (const Known& k : kKnown)
    if (answer == k.answer) return k.what;
  // An unknown answer is shown with CR and LF stripped: "OK\r\n" reads as the modem's answer "OK".
  std::string shown;
  for (char c : answer)
    if (c != '\r' && c != '\n') shown += c;
  return "the modem's answer \"" + shown + "\"";
}

std::string WaitCountdown::Text(const std::string& what, uint32_t msLeft) {
  // Rounded up: the wait is over only when nothing is left, so the last second shows "1 s".
  const uint32_t seconds = std::max<uint32_t>(1, msLeft / 1000 + (msLeft % 1000 != 0 ? 1 : 0));
  return "Waiting for " + what + ", " + std::to_string(seconds) + " s";
}

}  // namespace zefra
