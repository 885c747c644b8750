// Texts from a package or a device reach the terminal as text: no control sequence of theirs
// acts, and the Windows-1252 characters they were written in show as such.
#include <gtest/gtest.h>

#include <sstream>

#include "ConsoleFrontEnd.h"
#include "TerminalText.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

TEST(TerminalText, ControlsAreEscapedAndHighBytesReadAsWindows1252) {
  struct Case {
    std::string bytes, shown;
  };
  const Case cases[] = {
      {"plain AT&F", "plain AT&F"},
      {"line 1\r\nline 2\tend", "line 1\r\nline 2\tend"},
      {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
      {"\x1B[2J\x7F\x01\x1F", "\\x1B[2J\\x7F\\x01\\x1F"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x80 \x93quoted\x94 \x99 \x85", "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x84\xA2 \xE2\x80\xA6"},
      {"\x9B" "31m", "\xE2\x80\xBA" "31m"},     // not the one-byte CSI: "›"
      {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},  // unassigned in Windows-1252
      {"K\xF8rvo \xA0\xFF", "K\xC3\xB8rvo \xC2\xA0\xC3\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalText(c.bytes), c.shown) << c.shown;
}

TEST(TerminalText, BoxesAndLogLinesAreShownSafely) {
  CZefraDoc doc;
  std::ostringstream log, messages;
  ConsoleFrontEnd ui(doc, log, messages);
  ui.MessageBox("Read me\x1B[8m hidden \x93ok\x94", "Warn\x1B]2;x\x07", MsgButtons::Ok,
                MsgIcon::Exclamation);
  ui.AppendLogLine("ATI3 \x1B[1A\x80");
  EXPECT_EQ(messages.str(),
            "Warn\\x1B]2;x\\x07: Read me\\x1B[8m hidden \xE2\x80\x9Cok\xE2\x80\x9D\n");
  EXPECT_EQ(log.str(), "ATI3 \\x1B[1A\xE2\x82\xAC\n");
  // The log itself keeps the bytes as they came.
  EXPECT_EQ(doc.m_nLineCount, 1);
}

}  // namespace
}  // namespace zefra::cli
