/*
 * Keeps results log lines in fixed slots. When a pass fills kLogPassLines slots, slot 0 gets the
 * wrap marker and writing restarts at slot 1, with a page jump forced. Clearing empties the slots
 * and asks the view to reset.
 */
#include "log/ResultsLog.h"

namespace zefra {

const char* const kLogWrapMarker = "----Wrapped----Wrapped----Wrapped----";

void StoreLogLine(ResultsLogState& log, const std::string& text) {
  if (log.m_nLineCount >= kLogPassLines) {
    log.m_astrLog[0] = kLogWrapMarker;
    log.m_nLineCount = 1;
    log.m_bWrapped = 1;
    log.m_bForcePageJump = 1;
  }
  log.m_astrLog[log.m_nLineCount] = text;
}

void CountLogLine(ResultsLogState& log) {
  log.m_nLineCount += 1;
  log.m_nLinesOnPage += 1;
}

void AppendToLogStorage(ResultsLogState& log, const std::string& text) {
  StoreLogLine(log, text);
  CountLogLine(log);
}

void ClearLogStorage(ResultsLogState& log) {
  // After a wrap, slots past the current count still hold lines from the earlier pass, so every
  // slot up to kLogPassLines is cleared.
  const int end = log.m_bWrapped ? kLogPassLines + 1 : log.m_nLineCount;
  for (int i = 0; i < end; ++i) log.m_astrLog[i].clear();
  log.m_nPageTopLine = 0;
  log.m_bWrapped = 0;
  log.m_nLineCount = 0;
  log.m_nLinesOnPage = 0;
  log.m_bResetView = 1;
}

}  // namespace zefra
