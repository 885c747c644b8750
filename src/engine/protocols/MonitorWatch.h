#pragma once
#include <cstdint>
#include <string>

namespace zefra {

// What a boot monitor says while it takes an image: the report of each flash block it
// starts to erase, and its errors. Reports may arrive split over several reads, so the text
// since the last block report is kept (its tail only, which is all a report needs).
class MonitorWatch {
 public:
  // Takes the bytes read after a line. Returns how many block-erase reports they completed
  // (one read may end one report and hold the whole next); BlocksReported then numbers the
  // last of them.
  int Take(const char* bytes, uint32_t n);
  // "ERROR" or "No RX data timeout\r\n" came since the last Restart.
  bool Fault() const { return fault_; }
  int BlocksReported() const { return nextBlock_ - 1; }
  // The image starts again: no text, no fault, numbering from block 1.
  void Restart();

 private:
  std::string text_;
  bool fault_ = false;
  int nextBlock_ = 1;
};

}  // namespace zefra
