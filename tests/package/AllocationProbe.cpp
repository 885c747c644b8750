/*
 * Replaces the global operator new and delete for the test program so all memory comes from malloc
 * and free, and while an AllocationProbe lives, the largest size requested is kept. Making a probe
 * resets the record and starts it, and destroying it stops recording.
 */
#include "AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {
bool g_probing = false;
size_t g_largest = 0;

void* Allocate(size_t size) {
  if (g_probing && size > g_largest) g_largest = size;
  // A zero-byte request is raised to one byte, so a successful new never returns null, and a
  // failed malloc throws bad_alloc.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace zefra::test {

AllocationProbe::AllocationProbe() {
  g_largest = 0;
  g_probing = true;
}
AllocationProbe::~AllocationProbe() { g_probing = false; }
size_t AllocationProbe::Largest() const { return g_largest; }

}  // namespace zefra::test
