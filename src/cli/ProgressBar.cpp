/*
 * Formats the figures of a one-line progress display and draws a ProgressBar from its fields. The
 * byte, rate and time helpers turn numbers into short text, and Figures joins them with the
 * separator each output form uses. Render and PlainLine each build a whole line from caption or
 * status, the percent text and those figures. No state is kept between calls: each line is drawn
 * afresh from the struct's current fields.
 */
#include "ProgressBar.h"

#include <cmath>
#include <cstdio>

namespace zefra::cli {

namespace {

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Inserts a comma every three digits from the right: 1234567 gets commas at 4 and then 1, giving
  // 1,234,567; three digits or fewer are left alone.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string Tenths(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Below 10,000 bytes counts are exact; above, KB (1,000 bytes) and MB with one decimal.
const char* UnitOf(uint64_t n, double& divisor) {
  if (n < 10000) {
    divisor = 1;
    return "B";
  }
  if (n < 10000000) {
    divisor = 1e3;
    return "KB";
  }
  divisor = 1e6;
  return "MB";
}

std::string InUnit(uint64_t n, double divisor) {
  return divisor == 1 ? Grouped(n) : Tenths(static_cast<double>(n) / divisor);
}

}  // namespace

std::string ByteCount(uint64_t n) {
  double divisor;
  const char* unit = UnitOf(n, divisor);
  return InUnit(n, divisor) + " " + unit;
}

std::string BytesOfTotal(uint64_t sent, uint64_t total) {
  double divisor;
  const char* unit = UnitOf(total, divisor);
  // Both counts take the unit chosen for the total, so 9,000 of 138,240 reads 9.0/138.2 KB rather
  // than mixing units.
  return InUnit(sent, divisor) + "/" + InUnit(total, divisor) + " " + unit;
}

std::string ByteRate(double perSecond) {
  // Below 1,000 the rate is cut, not rounded: 999.9 shows as 999 B/s.
  if (perSecond < 1000) return std::to_string(static_cast<uint64_t>(perSecond)) + " B/s";
  if (perSecond < 1e6) return Tenths(perSecond / 1e3) + " KB/s";
  return Tenths(perSecond / 1e6) + " MB/s";
}

std::string Duration(uint64_t seconds) {
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  return text;
}

std::string ProgressBar::Figures(const char* separator) const {
  if (total == 0) return {};
  std::string text = separator + BytesOfTotal(sent, total);
  if (rate > 0) {
    text += separator + ByteRate(rate);
    const uint64_t left = total > sent ? total - sent : 0;
    // Time left is rounded up, so it shows 0:00 only when nothing is left: 69,120 bytes at 1,920 a
    // second give 36, shown as 0:36 left.
    text += separator + Duration(static_cast<uint64_t>(std::ceil(left / rate))) + " left";
  }
  return text;
}

int ProgressBar::Tenths() const {
  const int64_t span = static_cast<int64_t>(upper) - lower;
  // An empty or inverted range counts as done.
  if (span <= 0) return 10;
  int64_t done = static_cast<int64_t>(pos) - lower;
  if (done < 0) done = 0;
  if (done > span) done = span;
  return static_cast<int>(done * 10 / span);
}

std::string ProgressBar::Render(std::size_t width) const {
  const int cells = total ? kShortCells : kCells;
  const int64_t span = static_cast<int64_t>(upper) - lower;
  int64_t filled = cells;
  if (span > 0) {
    int64_t done = static_cast<int64_t>(pos) - lower;
    if (done < 0) done = 0;
    if (done > span) done = span;
    // With 16 cells and pos 50 in 0..100, 8 cells are filled.
    filled = done * cells / span;
  }
  std::string bar = " [";
  bar.append(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(cells - filled), '.');
  bar += "] ";
  std::string shown = percent;
  // Keep the bar from jumping as the figure grows from one digit to three.
  while (shown.size() < 4) shown.insert(shown.begin(), ' ');
  const std::string tail = bar + shown + Figures("  ");
  std::string line = status.empty() ? caption : status;
  // A line longer than the terminal would wrap, and the next redraw could not take it back.
  if (line.size() + tail.size() >= width) {
    // One column is kept free. With width 80 and a 40-column tail, room is 39, the text is cut to
    // 36 plus "...", and the line takes 79 columns. When the tail alone nearly fills the width,
    // the text shrinks to just "...".
    const size_t room = width > tail.size() + 4 ? width - tail.size() - 1 : 3;
    line.resize(room - 3);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += "...";
  }
  return line + tail;
}

std::string ProgressBar::PlainLine() const {
  std::string shown = percent;
  while (!shown.empty() && shown.front() == ' ') shown.erase(shown.begin());
  return (status.empty() ? caption : status) + ": " + shown + Figures(", ");
}

}  // namespace zefra::cli
