#pragma once
#include <string>
#include <vector>

namespace zefra {

constexpr int kLogSlots = 1639;      // slots 0..1638
constexpr int kLogPassLines = 1637;  // lines of one pass go to slots 0..1636

// Storage of the results log and the requests the log makes of its view.
struct ResultsLogState {
  std::vector<std::string> m_astrLog = std::vector<std::string>(kLogSlots);
  int m_nLineCount = 0;
  int m_bWrapped = 0;
  int m_nLinesOnPage = 0;
  int m_nPageTopLine = 0;
  int m_nCharWidth = 0;
  int m_nLineHeight = 0;
  int m_bForcePageJump = 0;
  int m_bStartScrolling = 0;
  int m_bScrolling = 0;
  int m_bResetView = 0;
  int m_bGrowView = 0;

  // Results output: the page being printed (first line, one past its last) and whether a
  // print preview is shown; the path the results file was last saved to.
  int m_nPrintFirst = 0;
  int m_nPrintEnd = 0;
  int m_bPreviewActive = 0;
  std::string m_strResultsPath;
};

}  // namespace zefra
