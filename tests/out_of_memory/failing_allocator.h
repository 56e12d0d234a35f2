#pragma once
// An allocation seam for tests: every `operator new` of the test program goes through it, and
// it can make one chosen allocation throw std::bad_alloc, as memory running short would.
#include <cstdint>

namespace quorvan::testing {

// From now on, counting on every thread, the allocation numbered `n` (1-based) fails.
void failAllocationNumber(uint64_t n);
// Counts the allocations from now on, failing none.
void countAllocations();
// Stops counting (and failing); the count so far stays readable.
void stopCounting();
uint64_t allocationsCounted();

}  // namespace quorvan::testing
