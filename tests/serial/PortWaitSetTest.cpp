#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "serial/PortWaitSet.h"

namespace zefra::test {
namespace {

bool Readable(int fd) {
  struct pollfd p {fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

struct Pipe {
  int fd[2];
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
};

// The gathered descriptor wakes a wait for bytes on any port added, and no longer for one
// removed.
TEST(PortWaitSet, WakesForAnyPortAddedAndNotForOneRemoved) {
  Pipe a, b;
  PortWaitSet set;
  EXPECT_EQ(set.Descriptor(), -1);
  set.Add(a.fd[0]);
  EXPECT_EQ(set.Descriptor(), a.fd[0]);  // one port: its own descriptor
  set.Add(b.fd[0]);
  const int gathered = set.Descriptor();
  ASSERT_GE(gathered, 0);
  EXPECT_FALSE(Readable(gathered));

  ASSERT_EQ(::write(b.fd[1], "x", 1), 1);
  EXPECT_TRUE(Readable(gathered));
  set.Remove(b.fd[0]);
  set.Add(-1);  // a port without a descriptor changes nothing
  EXPECT_EQ(set.Descriptor(), a.fd[0]);
  set.Add(b.fd[0]);
  set.Remove(a.fd[0]);
  set.Add(a.fd[0]);
  EXPECT_TRUE(Readable(set.Descriptor()));  // b still has its byte
  char c;
  ASSERT_EQ(::read(b.fd[0], &c, 1), 1);
  EXPECT_FALSE(Readable(set.Descriptor()));
}

}  // namespace
}  // namespace zefra::test
