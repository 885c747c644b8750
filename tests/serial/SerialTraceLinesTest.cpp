// How the serial trace cuts the traffic into lines: bytes of one direction join until a line
// end, a change of direction or port, an event, or a pause of 20 ms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "fakes/FakeClock.h"
#include "fakes/ZspBytes.h"
#include "serial/SerialTrace.h"

namespace zefra::test {
namespace {

class SerialTraceLines : public ::testing::Test {
 protected:
  TempDir dir;
  FakeClock clock;
  std::shared_ptr<SerialTrace> trace;

  void SetUp() override {
    std::string error;
    trace = SerialTrace::Create(dir.File("t.txt"), &error, &clock);
    ASSERT_TRUE(trace) << error;
  }
  void Read(const std::string& bytes, const std::string& port = "COM1") {
    trace->Bytes(port, '<', bytes.data(), bytes.size());
    clock.Advance(1);
  }
  void Sent(const std::string& bytes, const std::string& after = {}) {
    trace->Bytes("COM1", '>', bytes.data(), bytes.size(), after);
    clock.Advance(1);
  }
  // The lines after the header, without their times (each checked to be there).
  std::vector<std::string> Lines() {
    trace.reset();  // ends the trace: the file is cut to its length
    std::vector<std::string> lines;
    std::string text = TempDir::Read(dir.File("t.txt"));
    const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} (.*)");
    size_t start = 0, nl;
    int n = 0;
    while ((nl = text.find('\n', start)) != std::string::npos) {
      const std::string line = text.substr(start, nl - start);
      start = nl + 1;
      if (n++ < 2) continue;  // the header
      std::smatch m;
      EXPECT_TRUE(std::regex_match(line, m, time)) << line;
      lines.push_back(m[1]);
    }
    EXPECT_EQ(start, text.size()) << "the trace ends in a whole line";
    return lines;
  }
};

TEST_F(SerialTraceLines, AnAnswerReadALetterAtATimeIsOneLine) {
  for (const char* piece : {"\r", "\n", "R", "e", "a", "d", "y", "\r", "\n", "O", "K\r\n"}) Read(piece);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"COM1 < \\r\\n", "COM1 < Ready\\r\\n",
                                               "COM1 < OK\\r\\n"}));
}

TEST_F(SerialTraceLines, LinesEndAtEachLineEndDirectionPortEventAndPause) {
  Sent("at&f\r");
  Read("at&f\r\r\nOK\r\nextra");   // echo, answer and the start of the next line in one read
  Read(" text");
  Read("more", "COM2");            // another port
  Read("x\ry");                    // a CR on its own ends a line too
  Read("z\r");                     // ...also at the end of a read, when no LF follows
  Read("after");
  clock.Advance(18);
  Read("within");                  // 19 ms after the last bytes: still joined
  clock.Advance(19);
  Read("apart");                   // 20 ms: a new line
  trace->Note("COM1", "line errors: framing");
  Read("b");
  Sent("S3", " (2 of 9 bytes taken)");
  Sent("S1");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "COM1 > at&f\\r",
                         "COM1 < at&f\\r",
                         "COM1 < \\r\\n",
                         "COM1 < OK\\r\\n",
                         "COM1 < extra text",
                         "COM2 < more",
                         "COM1 < x\\r",
                         "COM1 < yz\\r",
                         "COM1 < afterwithin",
                         "COM1 < apart",
                         "COM1 line errors: framing",
                         "COM1 < b",
                         "COM1 > S3 (2 of 9 bytes taken)",
                         "COM1 > S1",
                     }));
}

// A file another trace writes into is never emptied: a second trace is refused with the first
// one's writer, as its head names it, until the first one ends.
TEST_F(SerialTraceLines, AFileInUseByAnotherTraceIsRefused) {
  const std::string path = dir.File("t.txt");
  Sent("at&f\r\n");
  const std::string before = TempDir::Read(path);
  const std::regex writer("test_serial(\\.exe)? \\(pid " + std::to_string(::getpid()) + "\\)");
  EXPECT_TRUE(std::regex_match(SerialTrace::WriterOf(path), writer)) << SerialTrace::WriterOf(path);

  std::string error, heldBy;
  EXPECT_FALSE(SerialTrace::Create(path, &error, &clock, &heldBy));
  EXPECT_TRUE(std::regex_match(heldBy, writer)) << heldBy;
  EXPECT_EQ(error, path + ": in use by " + heldBy);
  EXPECT_EQ(TempDir::Read(path), before);

  trace.reset();
  EXPECT_EQ(SerialTrace::WriterOf(path), "");
  EXPECT_EQ(SerialTrace::WriterOf(dir.File("none.txt")), "");
  trace = SerialTrace::Create(path, &error, &clock);
  ASSERT_TRUE(trace) << error;
  EXPECT_EQ(Lines(), std::vector<std::string>{}) << "the next trace starts the file afresh";
}

}  // namespace
}  // namespace zefra::test
