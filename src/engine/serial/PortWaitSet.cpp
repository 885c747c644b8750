/*
 * Keeps a list of port descriptors and, on Linux, registers each one with an epoll descriptor that
 * becomes readable when any of them is. Descriptor returns the only descriptor directly when just
 * one is added, and the epoll descriptor for two or more, which is -1 where epoll could not be
 * created.
 */
#include "serial/PortWaitSet.h"

#include <algorithm>

#ifdef __linux__
#include <sys/epoll.h>
#include <unistd.h>
#endif

namespace zefra {

PortWaitSet::PortWaitSet() {
#ifdef __linux__
  gathered_ = epoll_create1(EPOLL_CLOEXEC);
#endif
}

PortWaitSet::~PortWaitSet() {
#ifdef __linux__
  if (gathered_ >= 0) ::close(gathered_);
#endif
}

void PortWaitSet::Add(int fd) {
  // Negative and duplicate descriptors are ignored, so epoll never sees the same descriptor added
  // twice.
  if (fd < 0 || std::find(fds_.begin(), fds_.end(), fd) != fds_.end()) return;
  fds_.push_back(fd);
#ifdef __linux__
  if (gathered_ >= 0) {
    struct epoll_event ev {};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(gathered_, EPOLL_CTL_ADD, fd, &ev);
  }
#endif
}

void PortWaitSet::Remove(int fd) {
  auto it = std::find(fds_.begin(), fds_.end(), fd);
  if (it == fds_.end()) return;
  fds_.erase(it);
#ifdef __linux__
  if (gathered_ >= 0) epoll_ctl(gathered_, EPOLL_CTL_DEL, fd, nullptr);
#endif
}

int PortWaitSet::Descriptor() const {
  if (fds_.empty()) return -1;
  if (fds_.size() == 1) return fds_.front();
  return gathered_;
}

}  // namespace zefra
