/*
 * Turns the results log into its outputs. There is a text file with a header naming brand,
 * version, time and the upgrade files; clipboard text with CRLF line ends; and printed pages of
 * kPrintLinesPerPage lines under a header laid out to fit the page width. Each output reads only
 * slots 0 up to m_nLineCount, clamped to the storage size. OnSaveResults asks for a path and
 * refuses non-regular files, the program's own files and settings files. It then writes through an
 * Archive and reports failures to the front end.
 */
#include "log/ResultsOutput.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/FileDialog.h"
#include "core/Platform.h"
#include "core/FrontEnd.h"
#include "log/ResultsLogState.h"
#include "package/FileNames.h"
#include "package/SettingsFile.h"
#include "package/ZefraDoc.h"

namespace zefra {

const char* const kResultsVersion = "2.11";
const char* const kMsgClipboardError = "Error copying data to the Clipboard";

namespace {

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The lines of the current pass; a count beyond the slots (never written so) stops there.
int PassLineCount(const ResultsLogState& log) {
  return Clamp(log.m_nLineCount, 0, static_cast<int>(log.m_astrLog.size()));
}

}  // namespace

std::string FormatResultsTime(const std::tm& t) {
  char text[96];
  // Day and month indices are clamped so an out-of-range tm cannot read past the name tables;
  // tm_year counts from 1900.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d on %s, %s %02d, %04d", t.tm_hour, t.tm_min,
                t.tm_sec, kWeekdays[Clamp(t.tm_wday, 0, 6)], kMonths[Clamp(t.tm_mon, 0, 11)],
                t.tm_mday, t.tm_year + 1900);
  return text;
}

PrintPageHeader PrintHeader(const CZefraDoc& doc, int page, int pages, const std::tm& t) {
  PrintPageHeader header;
  const std::string product = doc.m_strBrandName.empty()
                                  ? doc.m_strProductName
                                  : doc.m_strBrandName + " " + doc.m_strProductName;
  header.title = product + " firmware upgrade results";
  char text[64];
  std::snprintf(text, sizeof text, "%s %d, %04d %02d:%02d", kMonths[Clamp(t.tm_mon, 0, 11)],
                t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min);
  header.printed = text;
  header.page = "Page " + std::to_string(page) + " of " + std::to_string(pages);
  return header;
}

// Example: width 1000, left 0, gap 20, title 300, printed 200 and page 100 give pageX 900, centred
// 400 and afterTitle 320. The time goes at 400, and because 400+200+20 is at most 900, the whole
// header fits on one line.
PageHeaderPlacement PlacePageHeader(int width, int left, int gap, int titleWidth,
                                    int printedWidth, int pageWidth) {
  PageHeaderPlacement p;
  p.titleX = left;
  p.pageX = std::max(0, width - pageWidth);
  const int centred = std::max(0, (width - printedWidth) / 2);
  const int afterTitle = left + titleWidth + gap;
  p.printedX = std::max(centred, afterTitle);
  if (p.printedX + printedWidth + gap <= p.pageX) return p;
  // The title alone on the first line; the time and the page below it.
  p.lines = 2;
  p.printedLine = p.pageLine = 1;
  // On the second line the time stays centred if it clears the page number, and otherwise moves to
  // the left margin.
  p.printedX = centred + printedWidth + gap <= p.pageX ? centred : left;
  return p;
}

std::string ResultsHeader(const CZefraDoc& doc, const std::tm& localTime) {
  std::string h;
  h += doc.m_strBrandName + " \n";
  h += std::string("Zefra for Windows 95/NT version ") + kResultsVersion + "\n";
  h += "Korvo zefra firmware upgrade result file created at " + FormatResultsTime(localTime) + "\n";
  h += "\n";
  // The load module line appears only when the modem family is kFamilyTessin.
  if (doc.m_nModemFamily == kFamilyTessin) h += "Load module file : " + doc.m_strLoadModuleFile + "\n";
  h += "Firmware upgrade file  : " + doc.m_strFirmwareFile + "\n";
  h += "\n";
  h += "Upgrade Results:\n";
  h += "\n";
  return h;
}

std::string ResultsFileText(const CZefraDoc& doc, const std::tm& localTime) {
  std::string text = ResultsHeader(doc, localTime);
  const int n = PassLineCount(doc);
  for (int i = 0; i < n; ++i) text += doc.m_astrLog[i] + "\n";
  return text;
}

bool WriteResults(const CZefraDoc& doc, Archive& ar) {
  std::time_t now = std::time(nullptr);
  return WriteResults(doc, ar, platform::LocalTime(now));
}

bool WriteResults(const CZefraDoc& doc, Archive& ar, const std::tm& localTime) {
  // An archive opened for loading gets nothing written and counts as success.
  if (!ar.IsStoring()) return true;
  const std::string header = ResultsHeader(doc, localTime);
  if (!ar.Write(header.data(), header.size())) return false;
  const int n = PassLineCount(doc);
  for (int i = 0; i < n; ++i) {
    const std::string line = doc.m_astrLog[i] + "\n";
    if (!ar.Write(line.data(), line.size())) return false;
  }
  return true;
}

std::string ClipboardText(const ResultsLogState& log) {
  std::string text;
  const int n = PassLineCount(log);
  for (int i = 0; i < n; ++i) text += log.m_astrLog[i] + "\r\n";
  return text;
}

int PrintPageCount(int lineCount) {
  // The division rounds up, so one line more than a full page needs a second page.
  if (lineCount <= 0) return 1;
  return (lineCount + kPrintLinesPerPage - 1) / kPrintLinesPerPage;
}

void PreparePrintPage(ResultsLogState& log, int page) {
  log.m_nPrintFirst = kPrintLinesPerPage * page - kPrintLinesPerPage;
  log.m_nPrintEnd = log.m_nPrintFirst + kPrintLinesPerPage;
}

PrintLineRange PrintedLines(const ResultsLogState& log) {
  const int count = PassLineCount(log);
  // A negative first line, or one past the pass, gives the default range. Otherwise the end is cut
  // to the pass count and never falls below first.
  if (log.m_nPrintFirst > count || log.m_nPrintFirst < 0) return {};
  PrintLineRange r{log.m_nPrintFirst, log.m_nPrintEnd};
  if (r.end > count) r.end = count;
  if (r.end < r.first) r.end = r.first;
  return r;
}

namespace {

// Why the results must not go to `path`, or "" when they may: they never replace the
// program's own file or a settings file.
std::string WhyNotResultsFile(const std::string& path, const std::vector<std::string>& programFiles) {
  platform::FileFacts facts;
  // When FactsOf learns nothing of the path, nothing is refused, so a file that does not exist yet
  // passes.
  if (!platform::FactsOf(path, facts)) return std::string();
  if (!facts.regular)
    return FileNameOf(path) + " is not a regular file; choose another name for the results.";
  for (const std::string& program : programFiles) {
    if (!program.empty() && platform::IsSameFile(path, program))
      return "It is the program file itself; choose another name for the results.";
  }
  Archive ar(path, Archive::Mode::Load);
  std::string tag;
  // A file whose first string MatchVersionTag accepts (a nonzero result) counts as a settings
  // file.
  if (ar.IsOpen() && ar.ReadString(tag) && MatchVersionTag(tag) != 0)
    return "It is a Zefra settings file; choose another name for the results.";
  return std::string();
}

}  // namespace

void OnSaveResults(CZefraDoc& doc, FrontEnd& ui, const std::vector<std::string>& programFiles) {
  doc.m_bLoadFailed = 0;
  FileDialogRequest request;
  request.save = true;
  request.title = "Save Upgrade Results";
  request.defaultExtension = "txt";
  request.initialName = doc.m_szExeBaseName + ".txt";
  request.directory = platform::CurrentFolder();
  request.filter = "Zefra Results (*.txt) | *.txt | All Files (*.*) | *.* ||";
  request.confirmOverwrite = true;
  std::string chosen;
  if (!AskForFile(ui, request, chosen)) return;
  const std::string refused = WhyNotResultsFile(chosen, programFiles);
  if (!refused.empty()) {
    ui.MessageBox("Could not create txt file " + FileNameOf(chosen) + "\n" + refused,
                  "File Write Error", MsgButtons::Ok, MsgIcon::Exclamation);
    return;
  }
  // The path is recorded before the file is opened, so it stays set even when creating or writing
  // the file fails.
  doc.m_strResultsPath = chosen;
  Archive ar(chosen, Archive::Mode::Store);
  if (!ar.IsOpen()) {
    ui.MessageBox("Could not create txt file " + FileNameOf(chosen), "File Write Error",
                  MsgButtons::Ok, MsgIcon::Exclamation);
    return;
  }
  // Commit runs only after every write succeeded, and either failure gets one message naming the
  // archive's path and error.
  if (!WriteResults(doc, ar) || !ar.Commit()) {
    StandardMessage(ui, "Could not write " + ar.GetFilePath() + ": " + DescribeArchiveError(ar) +
                            ".");
  }
}

}  // namespace zefra
