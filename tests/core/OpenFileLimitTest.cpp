#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include "core/Platform.h"

namespace zefra::test {
namespace {

// Probing holds every port open at once: the soft limit of open files goes up to the hard one.
TEST(OpenFileLimit, TheSoftLimitIsRaisedToTheHardOne) {
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max < 64) GTEST_SKIP() << "the hard limit is too low to lower the soft one";
  struct rlimit low = saved;
  low.rlim_cur = 32;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  platform::RaiseOpenFileLimit();
  struct rlimit now {};
  ::getrlimit(RLIMIT_NOFILE, &now);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  EXPECT_EQ(now.rlim_max, saved.rlim_max);
}

}  // namespace
}  // namespace zefra::test
#endif
