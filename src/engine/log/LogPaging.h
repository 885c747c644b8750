#pragma once
#include "log/ResultsLogState.h"

namespace zefra {

// The arithmetic a results view does when a line is appended, in pixels of its logical
// area; the view keeps its sizes and does the scrolling and painting itself.

constexpr int kMaxLogHeight = 0x7FFF;  // the logical height stops doubling here

// After StoreLogLine, before the line is counted: the logical area must grow when the lines
// of the pass and the page reach its bottom margin.
bool LogNeedsGrow(const ResultsLogState& log, int totalHeight, int marginLines);
// The window jumps a page when the page is full down to its margin, or after a wrap.
bool LogNeedsPageJump(const ResultsLogState& log, int pageHeight, int marginLines);
// The jump's bookkeeping: the line about to be counted becomes the top line.
void MarkPageJump(ResultsLogState& log);
// The logical height after a grow request.
int GrownLogHeight(int height);
// The lines kept free at the bottom after a resize.
inline int MarginLinesAfterResize(bool hasJumped) { return hasJumped ? 2 : 8; }

}  // namespace zefra
