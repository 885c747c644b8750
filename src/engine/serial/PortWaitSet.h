#pragma once
#include <vector>

namespace zefra {

// The descriptors of several ports gathered into one, so that the front end's wait (which
// takes one descriptor) wakes when any of them has bytes.
class PortWaitSet {
 public:
  PortWaitSet();
  ~PortWaitSet();
  PortWaitSet(const PortWaitSet&) = delete;
  PortWaitSet& operator=(const PortWaitSet&) = delete;

  void Add(int fd);
  void Remove(int fd);
  // Readable while any added descriptor is; -1 when none is added (or the platform cannot
  // gather them and more than one is).
  int Descriptor() const;

 private:
  int gathered_ = -1;
  std::vector<int> fds_;
};

}  // namespace zefra
