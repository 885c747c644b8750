#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "package/Archive.h"

namespace zefra {

class CZefraDoc;
class FrontEnd;
struct ResultsLogState;

// The lines of the current pass of the log (slots 0 .. m_nLineCount - 1) leave the program
// as a results file, as clipboard text and on printed pages.

constexpr int kPrintLinesPerPage = 51;
extern const char* const kResultsVersion;  // "2.11"

// "14:05:09 on Tuesday, March 03, 1998": English names whatever the locale.
std::string FormatResultsTime(const std::tm& localTime);

// The header of the results file (brand, program version, creation time, the S-record names
// with the loader module for the Tessin family only, "Upgrade Results:"), every line ending
// in a line feed.
std::string ResultsHeader(const CZefraDoc& doc, const std::tm& localTime);

// The whole results file: the header, then every log line of the current pass with a line
// feed.
std::string ResultsFileText(const CZefraDoc& doc, const std::tm& localTime);

// Writes the results file into a store archive (the header in one piece, then one write a
// line) with the current local time; does nothing with a load archive. False when a write
// failed (the archive tells why).
bool WriteResults(const CZefraDoc& doc, Archive& ar);
bool WriteResults(const CZefraDoc& doc, Archive& ar, const std::tm& localTime);

// The clipboard text: every log line of the current pass followed by CR LF; no header. The
// terminating zero a platform clipboard wants is the string's own.
std::string ClipboardText(const ResultsLogState& log);

// Told when the clipboard cannot take the text.
extern const char* const kMsgClipboardError;  // "Error copying data to the Clipboard"

// The pages printing offers: 1 without lines, else enough 51-line pages for every line.
int PrintPageCount(int lineCount);

// Sets m_nPrintFirst and m_nPrintEnd for page n (from 1).
void PreparePrintPage(ResultsLogState& log, int page);

// The lines the printer path draws for the prepared page: [first, end), with end lowered to
// m_nLineCount; empty when the page starts beyond the last line.
struct PrintLineRange {
  int first = 0;
  int end = 0;
};
PrintLineRange PrintedLines(const ResultsLogState& log);

// The line above every printed page's log lines, so that a sheet out of the pile still says
// what it is: "<brand> <product> firmware upgrade results" on the left, the time of printing
// ("March 3, 1998 14:05", English names) in the middle, "Page n of m" on the right.
struct PrintPageHeader {
  std::string title;
  std::string printed;
  std::string page;
};
PrintPageHeader PrintHeader(const CZefraDoc& doc, int page, int pages, const std::tm& printedAt);

// Where the three parts of the header go on a page `width` wide (device units), the title
// starting at `left`, the parts kept `gap` apart: all on one line (the time centred, or moved
// right past a long title), else the title on a line of its own above the time and the page
// number. The parts never overlap; a title wider than its line is cut by the drawing.
struct PageHeaderPlacement {
  int titleX = 0, titleLine = 0;
  int printedX = 0, printedLine = 0;
  int pageX = 0, pageLine = 0;
  int lines = 1;  // lines the header takes
};
PageHeaderPlacement PlacePageHeader(int width, int left, int gap, int titleWidth,
                                    int printedWidth, int pageWidth);

// The command Save Upgrade Results: the save dialog (initial name m_szExeBaseName + ".txt"),
// then the results file written into a new file beside the chosen one and moved into place
// when complete. The results never replace a settings file or one of `programFiles` (the
// program's own file): such a choice is refused with a message. Failures are told to the
// person; the log is never changed.
void OnSaveResults(CZefraDoc& doc, FrontEnd& ui, const std::vector<std::string>& programFiles = {});

}  // namespace zefra
