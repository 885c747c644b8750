#pragma once
#include <string>

namespace zefra::cli {

// The progress window drawn as one line on a terminal:
// "Sending firmware [##########..........]  50%".
struct ProgressBar {
  std::string caption;
  std::string status;
  std::string percent;  // the window's percentage text, as the engine set it
  int lower = 0, upper = 100, pos = 0;

  static constexpr int kCells = 30;

  // The line to show (no carriage return, no clearing).
  std::string Render() const;
};

}  // namespace zefra::cli
