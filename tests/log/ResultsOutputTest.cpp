/*
 * Checks how results leave the program: the English timestamp, the results file header and body,
 * writing that text through an Archive, clipboard text, print paging and page headers, and
 * OnSaveResults run against a ScriptedFrontEnd. That front end takes queued file choices and
 * records each dialog request and message box, with a fake clock and a temporary PackageWorkspace
 * in place of the real ones.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "fakes/FakeClock.h"
#include "fakes/PackageWorkspace.h"
#include "fakes/ScriptedFrontEnd.h"
#include "log/ResultsLog.h"
#include "log/ResultsOutput.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"

namespace zefra::test {
namespace {

// Takes the weekday as given instead of computing it, so a caller must pass one that matches the
// date, such as 2 (Tuesday) for 3 March 1998.
std::tm At(int year, int month, int day, int wday, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_wday = wday;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

// A log after a wrap: the marker, then the lines of the new pass; the old pass stays below.
void FillWrapped(CZefraDoc& doc) {
  // One full pass followed by two lines makes the storage wrap: the marker is in slot 0 and the
  // two new lines in slots 1 and 2. The file and clipboard tests below expect only those three
  // lines, not the old pass.
  for (int i = 0; i < kLogPassLines; ++i) AppendToLogStorage(doc, "old " + std::to_string(i));
  AppendToLogStorage(doc, "Resetting modem...");
  AppendToLogStorage(doc, "Firmware upgrade PASSED");
}

TEST(ResultsTime, EnglishNamesAndTwoDigitFieldsWhateverTheLocale) {
  // Whatever locale the system offers, the names stay English.
  for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", ""}) {
    // Locales this system lacks make setlocale fail and keep the previous one, and the expected
    // text stays the same either way. The empty name takes the locale from the environment.
    std::setlocale(LC_ALL, locale);
    EXPECT_EQ(FormatResultsTime(At(1998, 3, 3, 2, 14, 5, 9)), "14:05:09 on Tuesday, March 03, 1998");
    EXPECT_EQ(FormatResultsTime(At(2031, 12, 31, 3, 0, 0, 0)),
              "00:00:00 on Wednesday, December 31, 2031");
  }
  // Resets the locale to "C" so later tests do not format under a leftover locale.
  std::setlocale(LC_ALL, "C");
}

TEST(ResultsFile, TessinFileAfterAWrapStartsWithTheMarker) {
  CZefraDoc doc;
  ApplyNewDefaults(doc, kFamilyTessin);
  doc.m_strLoadModuleFile = "loader.s37";
  doc.m_strFirmwareFile = "fw.s37";
  FillWrapped(doc);

  // Only kFamilyTessin gets the load module line. The brand line ends in a space, and the body
  // after "Upgrade Results:" holds only the current pass.
  EXPECT_EQ(ResultsFileText(doc, At(1998, 3, 3, 2, 14, 5, 9)),
            "Korvo \n"
            "Zefra for Windows 95/NT version 2.11\n"
            "Korvo zefra firmware upgrade result file created at 14:05:09 on Tuesday, March 03, 1998\n"
            "\n"
            "Load module file : loader.s37\n"
            "Firmware upgrade file  : fw.s37\n"
            "\n"
            "Upgrade Results:\n"
            "\n"
            "----Wrapped----Wrapped----Wrapped----\n"
            "Resetting modem...\n"
            "Firmware upgrade PASSED\n");
}

TEST(ResultsFile, OtherFamiliesHaveNoLoadModuleLine) {
  for (int family : {kFamilyVeloma, kFamilyCalvent, kFamilyPcCard, kFamilyPramond}) {
    CZefraDoc doc;
    ApplyNewDefaults(doc, family);
    // The load module file is set on purpose, to show these families leave its line out anyway.
    doc.m_strLoadModuleFile = "NOFILEHERE";
    doc.m_strFirmwareFile = "v.s37";
    doc.m_strBrandName = "Acme";
    FillWrapped(doc);
    EXPECT_EQ(ResultsHeader(doc, At(2001, 1, 5, 5, 9, 30, 0)),
              "Acme \n"
              "Zefra for Windows 95/NT version 2.11\n"
              "Korvo zefra firmware upgrade result file created at 09:30:00 on Friday, January 05, 2001\n"
              "\n"
              "Firmware upgrade file  : v.s37\n"
              "\n"
              "Upgrade Results:\n"
              "\n")
        << family;
  }
}

TEST(ResultsFile, WrittenFileHoldsTheTextWithLineFeedsOnly) {
  PackageWorkspace ws;
  CZefraDoc doc;
  ApplyNewDefaults(doc, kFamilyVeloma);
  doc.m_strFirmwareFile = "v.s37";
  FillWrapped(doc);
  const std::tm t = At(1998, 3, 3, 2, 14, 5, 9);
  {
    Archive ar(ws.Path("r.txt"), Archive::Mode::Store);
    // The file appears only after Commit, and the bytes must match ResultsFileText exactly, with
    // bare line feeds and no terminating zero.
    ASSERT_TRUE(WriteResults(doc, ar, t));
    ASSERT_TRUE(ar.Commit());
  }
  const std::string written = PackageWorkspace::Read(ws.Path("r.txt"));
  EXPECT_EQ(written, ResultsFileText(doc, t));
  EXPECT_EQ(written.find('\r'), std::string::npos);
  EXPECT_EQ(written.find('\0'), std::string::npos);

  // A load archive is left alone.
  Archive in(ws.Path("r.txt"), Archive::Mode::Load);
  // An archive opened for loading makes WriteResults report success without changing the file.
  EXPECT_TRUE(WriteResults(doc, in, t));
  EXPECT_EQ(PackageWorkspace::Read(ws.Path("r.txt")), written);
}

TEST(Clipboard, EveryLineEndsInCrLfWithoutHeader) {
  ResultsLogState log;
  for (const char* l : {"a", "b", "c"}) AppendToLogStorage(log, l);
  const std::string text = ClipboardText(log);
  EXPECT_EQ(text, "a\r\nb\r\nc\r\n");
  // What goes to the clipboard, terminating zero included.
  const char expected[] = {'a', 13, 10, 'b', 13, 10, 'c', 13, 10, 0};
  // Comparing sizeof expected bytes also checks that c_str ends right after the last line feed.
  EXPECT_EQ(std::memcmp(text.c_str(), expected, sizeof expected), 0);

  CZefraDoc doc;
  FillWrapped(doc);
  EXPECT_EQ(ClipboardText(doc),
            "----Wrapped----Wrapped----Wrapped----\r\nResetting modem...\r\nFirmware upgrade PASSED\r\n");
  EXPECT_EQ(ClipboardText(ResultsLogState{}), "");
}

TEST(Printing, FiftyOneLinesAPage) {
  struct Case {
    int lines, pages;
  } cases[] = {{0, 1}, {1, 1}, {51, 1}, {52, 2}, {102, 2}, {103, 3}, {1637, 33}};
  // A page holds 51 lines and there is always at least one page, so 0 lines give 1 page and 1637
  // lines give 33, since 1637 / 51 is just over 32.
  for (const Case& c : cases) EXPECT_EQ(PrintPageCount(c.lines), c.pages) << c.lines;
}

TEST(Printing, EachPageDrawsItsLinesAndTheLastTheRemainder) {
  ResultsLogState log;
  for (int i = 0; i < 103; ++i) AppendToLogStorage(log, std::to_string(i));
  struct Case {
    int page, first, end, drawnFirst, drawnEnd;
  } cases[] = {
      {1, 0, 51, 0, 51},
      {2, 51, 102, 51, 102},
      {3, 102, 153, 102, 103},
      {4, 153, 204, 0, 0},  // beyond the last line: nothing
  };
  for (const Case& c : cases) {
    // The page's range is (page-1)*51 up to page*51 whatever the log length, and PrintedLines cuts
    // it at the 103 lines: page 3 draws only slot 102, and page 4 draws nothing.
    PreparePrintPage(log, c.page);
    EXPECT_EQ(log.m_nPrintFirst, c.first);
    EXPECT_EQ(log.m_nPrintEnd, c.end);
    PrintLineRange r = PrintedLines(log);
    EXPECT_EQ(r.end - r.first, c.drawnEnd - c.drawnFirst) << c.page;
    if (r.end > r.first) {
      EXPECT_EQ(r.first, c.drawnFirst);
    }
  }
}

TEST(Printing, PageHeaderNamesProductTimeAndPage) {
  CZefraDoc doc;
  doc.m_strProductName = "Veloma";
  const std::tm at = At(1998, 3, 3, 2, 14, 5, 9);
  PrintPageHeader header = PrintHeader(doc, 2, 3, at);
  EXPECT_EQ(header.title, "Veloma firmware upgrade results");
  // Unlike FormatResultsTime, this form leaves the day unpadded ("3", not "03") and drops the
  // seconds.
  EXPECT_EQ(header.printed, "March 3, 1998 14:05");
  EXPECT_EQ(header.page, "Page 2 of 3");
  doc.m_strBrandName = "Korvo";
  EXPECT_EQ(PrintHeader(doc, 1, 1, At(2031, 12, 31, 3, 0, 0, 0)).title,
            "Korvo Veloma firmware upgrade results");
  EXPECT_EQ(PrintHeader(doc, 1, 1, At(2031, 12, 31, 3, 0, 0, 0)).printed, "December 31, 2031 00:00");
}

// The header's parts never overlap: a long title ("Korvo Systems Veloma V.92 firmware upgrade
// results") pushes the time right, or takes a line of its own.
TEST(Printing, PageHeaderPartsNeverOverlap) {
  const struct {
    int title;
    int lines, printedX;
  } cases[] = {
      {200, 1, 450},   // short: the time centred
      {500, 1, 560},   // past the centre: the time follows the title
      {800, 2, 450},   // no room on one line: the title above
      {1200, 2, 450},  // wider than the page: cut when drawn, still above
  };
  // The page number stands at 1200 - 150 = 1050. A centred time sits at 450, which is (1200 - 300)
  // / 2. A 500-wide title ends at 40 + 500 + 20 = 560, past 450, so the time moves to 560 and ends
  // at 880, still 20 short of 1050. An 800-wide title would push the time to 860, ending at 1180
  // after the gap, past 1050, so the title takes a line of its own.
  constexpr int kWidth = 1200, kLeft = 40, kGap = 20, kPrinted = 300, kPage = 150;
  for (const auto& c : cases) {
    const PageHeaderPlacement p = PlacePageHeader(kWidth, kLeft, kGap, c.title, kPrinted, kPage);
    EXPECT_EQ(p.lines, c.lines) << c.title;
    EXPECT_EQ(p.printedX, c.printedX) << c.title;
    EXPECT_EQ(p.pageX, kWidth - kPage);
    EXPECT_EQ(p.titleLine, 0);
    EXPECT_EQ(p.printedLine, c.lines - 1);
    // On each line the parts stand apart by the gap.
    if (p.lines == 1) {
      EXPECT_LE(kLeft + c.title + kGap, p.printedX) << c.title;
    }
    EXPECT_LE(p.printedX + kPrinted + kGap, p.pageX) << c.title;
  }
}

class SaveResultsTest : public ::testing::Test {
 protected:
  PackageWorkspace ws;
  FakeClock clock;
  CZefraDoc doc;
  // ui is declared after doc and clock, so both exist before it is built from them.
  ScriptedFrontEnd ui{doc, clock};

  void SetUp() override {
    ApplyNewDefaults(doc, kFamilyTessin);
    // The base name becomes the dialog's proposed name, Update.txt.
    doc.m_szExeBaseName = "Update";
    AppendToLogStorage(doc, "Firmware upgrade PASSED");
  }
};

TEST_F(SaveResultsTest, AsksForTheFileAndWritesTheResults) {
  // Set beforehand to show that a successful save clears it.
  doc.m_bLoadFailed = 1;
  ui.fileChoices.push_back({FileDialogResult::Chosen, ws.Path("Update.txt")});
  OnSaveResults(doc, ui);

  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  const FileDialogRequest& d = ui.fileDialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.title, "Save Upgrade Results");
  EXPECT_EQ(d.defaultExtension, "txt");
  EXPECT_EQ(d.initialName, "Update.txt");
  EXPECT_EQ(d.filter, "Zefra Results (*.txt) | *.txt | All Files (*.*) | *.* ||");
  EXPECT_TRUE(d.confirmOverwrite);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(doc.m_bLoadFailed, 0);
  EXPECT_EQ(doc.m_strResultsPath, ws.Path("Update.txt"));

  const std::string written = PackageWorkspace::Read(ws.Path("Update.txt"));
  EXPECT_EQ(written.substr(0, 6), "Korvo ");
  // The last 24 characters are the 23-character log line and its line feed.
  EXPECT_EQ(written.substr(written.size() - 24), "Firmware upgrade PASSED\n");
  EXPECT_EQ(doc.m_nLineCount, 1) << "the log is untouched";
}

// C:\Users\José\Desktop: the folder's name is no obstacle, whatever its letters.
TEST_F(SaveResultsTest, ResultsAreWrittenInAFolderOfAnyName) {
  for (const std::string folder : {"d\xC3\xA9", "\xE2\x82\xAC 5", "\xE5\x9B\xBA\xE4\xBB\xB6"}) {
    // Writing a file into the folder creates the folder, whose name contains non-ASCII UTF-8
    // bytes.
    ws.Write(folder + "/keep", "");
    const std::string chosen = ws.Path(folder + "/veloma-upgrade.txt");
    ui.fileChoices.push_back({FileDialogResult::Chosen, chosen});
    OnSaveResults(doc, ui);
    EXPECT_TRUE(ui.boxes.empty()) << folder << ": " << (ui.boxes.empty() ? "" : ui.boxes[0].text);
    // Each round starts with no boxes, so one failure does not carry into the next folder's check.
    ui.boxes.clear();
    EXPECT_EQ(doc.m_strResultsPath, chosen);
    const std::string written = PackageWorkspace::Read(chosen);
    // Checked first, so substr below never starts before the beginning of the text.
    ASSERT_GE(written.size(), 24u) << folder;
    EXPECT_EQ(written.substr(written.size() - 24), "Firmware upgrade PASSED\n") << folder;
  }
}

TEST_F(SaveResultsTest, FailuresAreToldAndNothingIsWritten) {
  ui.fileChoices.push_back({FileDialogResult::Chosen, ws.Path("no-dir/Res.txt")});
  OnSaveResults(doc, ui);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // Only the file name appears, not the folder that does not exist.
  EXPECT_EQ(ui.boxes[0].text, "Could not create txt file Res.txt");
  EXPECT_EQ(ui.boxes[0].caption, "File Write Error");

  ui.boxes.clear();
  ui.fileChoices.push_back({FileDialogResult::Unavailable, ""});
  OnSaveResults(doc, ui);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Could not create file dialog box");
  EXPECT_EQ(ui.boxes[0].caption, "Program Error");

  ui.boxes.clear();
  // No choice is queued, and the front end treats this as the person cancelling.
  OnSaveResults(doc, ui);  // cancelled
  EXPECT_TRUE(ui.boxes.empty());
  // None of the three attempts left a file, partial or temporary, in the workspace.
  EXPECT_TRUE(ws.Entries().empty());
}

// A FIFO would take the results into nowhere (or hang whoever opens it); it stays as it is.
TEST_F(SaveResultsTest, AFifoIsRefusedAndLeftAsItIs) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs";
#else
  const std::string fifo = ws.Path("Res.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Held open for writing too, so that nothing here can block on it.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ui.fileChoices.push_back({FileDialogResult::Chosen, fifo});
  OnSaveResults(doc, ui);
  ::close(held);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Could not create txt file Res.txt\nRes.txt is not a regular file; choose another "
            "name for the results.");
  EXPECT_EQ(ui.boxes[0].caption, "File Write Error");
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The FIFO is still there, with nothing written next to it.
  EXPECT_EQ(ws.Entries(), std::vector<std::string>{"Res.txt"});
#endif
}

}  // namespace
}  // namespace zefra::test
