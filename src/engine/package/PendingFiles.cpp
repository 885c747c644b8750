#include "package/PendingFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>

namespace zefra {

namespace {

constexpr int kSlots = 16;
std::atomic<const char*> g_pending[kSlots];

extern "C" void RemoveAndEnd(int sig) {
  RemovePendingFiles();
  // SA_RESETHAND has put the default action back.
  ::raise(sig);
}

}  // namespace

bool AddPendingFile(const char* path) {
  for (auto& slot : g_pending) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return true;
  }
  return false;
}

void DropPendingFile(const char* path) {
  for (auto& slot : g_pending) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

void RemovePendingFiles() {
  for (auto& slot : g_pending) {
    if (const char* path = slot.exchange(nullptr)) ::unlink(path);
  }
}

void InstallFileSignalHandling() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = RemoveAndEnd;
    act.sa_flags = SA_RESETHAND;
    sigemptyset(&act.sa_mask);
    ::sigaction(sig, &act, nullptr);
  }
}

}  // namespace zefra
