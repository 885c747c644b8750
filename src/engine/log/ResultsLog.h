#pragma once
#include <string>

#include "log/ResultsLogState.h"

namespace zefra {

extern const char* const kLogWrapMarker;  // "----Wrapped----Wrapped----Wrapped----"

// The storage half of appending a line: wrap when the pass is full, then store the text in
// the slot the next line goes to. Does not count the line (see CountLogLine), so a view can
// do its page bookkeeping in between.
void StoreLogLine(ResultsLogState& log, const std::string& text);
// Counts the line just stored: m_nLineCount and m_nLinesOnPage advance.
void CountLogLine(ResultsLogState& log);
// Both, for front ends without a view to keep.
void AppendToLogStorage(ResultsLogState& log, const std::string& text);
// Empties the lines of the log and asks the view to reset.
void ClearLogStorage(ResultsLogState& log);

}  // namespace zefra
