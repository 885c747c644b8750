/*
 * Pixel tests a results view makes while appending a line, computed from the counts in
 * ResultsLogState times the line height.
 */
#include "log/LogPaging.h"

#include <algorithm>

namespace zefra {

bool LogNeedsGrow(const ResultsLogState& log, int totalHeight, int marginLines) {
  const int h = log.m_nLineHeight;
  // Example: with height 16, 10 lines on the page, 90 counted and margin 8, the area grows once
  // the total is 1728 or less.
  return (log.m_nLinesOnPage + log.m_nLineCount) * h >= totalHeight - marginLines * h;
}

bool LogNeedsPageJump(const ResultsLogState& log, int pageHeight, int marginLines) {
  const int h = log.m_nLineHeight;
  return log.m_nLinesOnPage * h > pageHeight - marginLines * h || log.m_bForcePageJump;
}

void MarkPageJump(ResultsLogState& log) {
  log.m_nPageTopLine = log.m_nLineCount;
  log.m_nLinesOnPage = -1;
}

int GrownLogHeight(int height) { return std::min(2 * height, kMaxLogHeight); }

}  // namespace zefra
