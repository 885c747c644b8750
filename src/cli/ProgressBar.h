#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zefra::cli {

// The progress window drawn as one line on a terminal:
// "Sending firmware [##########..........]  50%", and once the transfer tells its bytes
// "Sending firmware [########]  50%  69.1/138.2 KB  1.9 KB/s  0:36 left".
struct ProgressBar {
  std::string caption;
  std::string status;
  std::string percent;  // the window's percentage text, as the engine set it
  int lower = 0, upper = 100, pos = 0;
  uint64_t sent = 0, total = 0;  // image bytes, once the transfer has told them
  double rate = 0;               // bytes a second; 0 while not known

  static constexpr int kCells = 30;
  static constexpr int kShortCells = 16;  // beside the byte counts

  // The line to show within width columns (no carriage return, no clearing); the status
  // text is cut to make room.
  std::string Render(std::size_t width = 80) const;
  // The same for a log that is not a terminal, whole: "Sending firmware: 50%, 69.1/138.2 KB,
  // 1.9 KB/s, 0:36 left".
  std::string PlainLine() const;
  // Tenths of the range the bar has reached, 0 to 10.
  int Tenths() const;

 private:
  std::string Figures(const char* separator) const;
};

// 138,240 bytes as "138.2 KB", 8,432 as "8,432 B"; the counts of one transfer in one unit:
// "69.1/138.2 KB".
std::string ByteCount(uint64_t n);
std::string BytesOfTotal(uint64_t sent, uint64_t total);
// 1,920 bytes a second as "1.9 KB/s"; 36 s as "0:36", 3,723 s as "1:02:03".
std::string ByteRate(double perSecond);
std::string Duration(uint64_t seconds);

}  // namespace zefra::cli
