#include "ProgressBar.h"

#include <cstdint>

namespace zefra::cli {

std::string ProgressBar::Render() const {
  const int64_t span = static_cast<int64_t>(upper) - lower;
  int64_t filled = kCells;
  if (span > 0) {
    int64_t done = static_cast<int64_t>(pos) - lower;
    if (done < 0) done = 0;
    if (done > span) done = span;
    filled = done * kCells / span;
  }
  std::string line = status.empty() ? caption : status;
  line += " [";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(kCells - filled), '.');
  line += "] ";
  std::string shown = percent;
  // Keep the bar from jumping as the figure grows from one digit to three.
  while (shown.size() < 4) shown.insert(shown.begin(), ' ');
  return line + shown;
}

}  // namespace zefra::cli
