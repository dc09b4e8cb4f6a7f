// The host tests' platform for the portable units. AllocateBlock hands out
// blocks full of garbage, so that a missing zero fill shows, and can be told
// to fail; the blocks are freed when the tests end.
#pragma once

#include <cstddef>

struct AllocationLog {
  int calls = 0;
  std::size_t lastBytes = 0;
  bool fail = false;  // the next requests get no memory
};

// Cleared by each test that looks at it.
AllocationLog &Allocations();
