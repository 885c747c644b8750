#include "protocols/MonitorWatch.h"

namespace zefra {

namespace {
const char* const kBlockReport = "Erasing Block ";
const char* const kError = "ERROR";
const char* const kNoData = "No RX data timeout\r\n";
// Longer than every watched text, so that one split over reads is still whole.
constexpr size_t kKeptTail = 64;
}  // namespace

int MonitorWatch::Take(const char* bytes, uint32_t n) {
  text_.append(bytes, n);
  // An error that came in the same read as a block report still counts.
  if (text_.find(kError) != std::string::npos || text_.find(kNoData) != std::string::npos)
    fault_ = true;
  if (text_.find(kBlockReport) != std::string::npos) {
    text_.clear();
    return nextBlock_++;
  }
  if (text_.size() > kKeptTail) text_.erase(0, text_.size() - kKeptTail);
  return 0;
}

void MonitorWatch::Restart() {
  text_.clear();
  fault_ = false;
  nextBlock_ = 1;
}

}  // namespace zefra
