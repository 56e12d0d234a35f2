#pragma once
// The Shell sort engine as first described, one comparison and one move at a time, written apart
// from core/shell_sort.h: the reference that the faster ways to the engine's order are checked
// against. Header only, so the fuzz targets use it too.
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

namespace quorvan::testing {

// The element (0-based) at each position after the engine sorted `keys` with `compare`
// (1, 0 or -1 for pivot against element): gaps halving from n / 2, an element moving up its
// chain past every earlier element that compares below it (ascending: -1, descending: 1).
template <class Key, class Compare>
std::vector<uint32_t> stepByStepOrder(std::span<const Key> keys, Compare compare, bool descending) {
  const int64_t n = int64_t(keys.size());
  std::vector<uint32_t> at(keys.size());
  std::iota(at.begin(), at.end(), 0u);
  const int want = descending ? 1 : -1;
  for (int64_t gap = n / 2; gap >= 1; gap /= 2) {
    for (int64_t i = gap; i < n; ++i) {
      const uint32_t pivot = at[size_t(i)];
      int64_t j = i - gap;
      while (j >= 0 && compare(keys[size_t(pivot)], keys[size_t(at[size_t(j)])]) == want) {
        at[size_t(j + gap)] = at[size_t(j)];
        j -= gap;
      }
      at[size_t(j + gap)] = pivot;
    }
  }
  return at;
}

}  // namespace quorvan::testing
