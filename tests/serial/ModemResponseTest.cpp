/*
 * Checks ModemResponse, which matches an expected modem answer against incoming bytes one at a
 * time. Offer returns true on the byte that completes the answer, and nMatched holds how much of
 * the answer is matched so far. When a byte breaks the match, the count falls back to the longest
 * prefix of the answer that ends the stream, so echoes and repeats before the answer are passed
 * over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/ModemResponse.h"

namespace zefra {
namespace {

// Feeds the stream and returns nMatched after every byte.
std::vector<int> Trace(const char* answer, const std::string& stream, int* completedAt) {
  ModemResponse r(answer);
  std::vector<int> trace;
  *completedAt = -1;
  for (size_t i = 0; i < stream.size(); ++i) {
    if (r.Offer(stream[i]) && *completedAt < 0) *completedAt = static_cast<int>(i);
    trace.push_back(r.nMatched);
  }
  return trace;
}

TEST(ModemResponse, EchoBeforeTheAnswerIsPassedOver) {
  int at;
  Trace("OK\r\n", "at&f\r\r\nOK\r\n", &at);
  EXPECT_EQ(at, 10);  // the last LF
}

// Worked trace for "OKOK!" in "OKOKOK!": the fifth byte 'O' breaks the expected '!', so the count
// falls back from 4 to 3 ("OKO"), then climbs to 5 and completes on index 6.
TEST(ModemResponse, FallsBackToTheLongestPrefixThatEndsTheStream) {
  int at;
  auto trace = Trace("OKOK!", "OKOKOK!", &at);
  EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 4, 3, 4, 5}));
  EXPECT_EQ(at, 6);
}

TEST(ModemResponse, MatchingIsCaseSensitiveAndRestartsOnAMismatch) {
  struct Case {
    const char* answer;
    std::string stream;
    int completedAt;
  } cases[] = {
      {"OK\r\n", "ok\r\n", -1},
      {"OK\r\n", "OOK\r\n", 4},
      {"Ready\r\n", "ReaReady\r\n", 9},
      {"aab", "aaab", 3},
      {"abab", "abaabab", 6},
      {"Boot>", "Boot Boot>", 9},
  };
  for (const auto& c : cases) {
    int at;
    Trace(c.answer, c.stream, &at);
    EXPECT_EQ(at, c.completedAt) << c.answer << " in " << c.stream;
  }
}

}  // namespace
}  // namespace zefra
