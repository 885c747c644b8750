/*
 * Checks the log storage alone: one pass of kLogPassLines lines fills slots 0 to 1636, and the
 * next append wraps, putting the marker in slot 0, the new line in slot 1, setting the count to 2
 * and raising the wrapped and force-jump flags. Clearing empties every slot and asks the view to
 * reset.
 */
#include <gtest/gtest.h>

#include "log/ResultsLog.h"

namespace zefra {
namespace {

TEST(ResultsLogStorage, WrapsAfterAFullPassBehindTheMarker) {
  ResultsLogState log;
  for (int i = 0; i < kLogPassLines; ++i) AppendToLogStorage(log, "line " + std::to_string(i));
  EXPECT_EQ(log.m_nLineCount, 1637);
  EXPECT_EQ(log.m_astrLog[1636], "line 1636");
  EXPECT_EQ(log.m_bWrapped, 0);

  AppendToLogStorage(log, "next");
  EXPECT_EQ(log.m_astrLog[0], kLogWrapMarker);
  EXPECT_EQ(log.m_astrLog[1], "next");
  EXPECT_EQ(log.m_astrLog[2], "line 2");  // the previous pass stays below
  EXPECT_EQ(log.m_nLineCount, 2);
  EXPECT_EQ(log.m_bWrapped, 1);
  EXPECT_EQ(log.m_bForcePageJump, 1);
  // Slots past the old pass's last line stay empty after the wrap.
  EXPECT_TRUE(log.m_astrLog[1637].empty());
  EXPECT_TRUE(log.m_astrLog[1638].empty());
}

TEST(ResultsLogStorage, ClearEmptiesEveryLineOfAWrappedLog) {
  ResultsLogState log;
  for (int i = 0; i < kLogPassLines + 5; ++i) AppendToLogStorage(log, "x");
  ClearLogStorage(log);
  for (const auto& line : log.m_astrLog) EXPECT_TRUE(line.empty());
  EXPECT_EQ(log.m_nLineCount, 0);
  EXPECT_EQ(log.m_bWrapped, 0);
  EXPECT_EQ(log.m_bResetView, 1);
}

}  // namespace
}  // namespace zefra
