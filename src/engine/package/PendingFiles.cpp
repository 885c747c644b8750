/*
 * Keeps up to 16 file names, without locks, to be removed when the process ends. Only the pointer
 * is stored, so each string must outlive its slot until DropPendingFile.
 */
#include "package/PendingFiles.h"

#include <unistd.h>

#include <atomic>

#include "core/Platform.h"

namespace zefra {

namespace {

constexpr int kSlots = 16;
std::atomic<const char*> g_pending[kSlots];

}  // namespace

bool AddPendingFile(const char* path) {
  for (auto& slot : g_pending) {
    const char* empty = nullptr;
    // An empty slot is claimed atomically; the call returns false when all 16 slots are taken.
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
    // The exchange clears each slot before its file is removed.
    if (const char* path = slot.exchange(nullptr)) platform::RemoveFile(path);
  }
}

void InstallFileSignalHandling() { platform::CleanUpOnEnd(RemovePendingFiles); }

}  // namespace zefra
