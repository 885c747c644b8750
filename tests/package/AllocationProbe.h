#pragma once
#include <cstddef>

namespace zefra::test {

// Records the largest single allocation made through operator new while an instance lives,
// so a test can see that a reader never asks for more memory than its file could justify.
class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  size_t Largest() const;
};

}  // namespace zefra::test
