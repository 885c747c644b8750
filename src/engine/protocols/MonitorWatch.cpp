#include "protocols/MonitorWatch.h"

#include <cstring>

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
  const size_t reportLength = std::strlen(kBlockReport);
  int reports = 0;
  size_t after = 0;  // where the text after the last report found begins
  for (size_t at = text_.find(kBlockReport); at != std::string::npos;
       at = text_.find(kBlockReport, after)) {
    ++reports;
    after = at + reportLength;
  }
  // What follows the last report may be the start of the next.
  text_.erase(0, after);
  if (text_.size() > kKeptTail) text_.erase(0, text_.size() - kKeptTail);
  nextBlock_ += reports;
  return reports;
}

void MonitorWatch::Restart() {
  text_.clear();
  fault_ = false;
  nextBlock_ = 1;
}

}  // namespace zefra
