#pragma once
// Cutting one column out of every line of a list, on both cores: on keys in order, finding the
// column costs as much as the rest of a column sort.
#include <algorithm>
#include <cstdint>
#include <span>

#include "core/columns.h"
#include "core/line_handle.h"
#include "core/progress.h"
#include "core/two_halves.h"

namespace quorvan {

// Calls take(i, value, half) with column `column` of line i (0-based) of `lines`, for the two
// halves of the list at once (see onTwoHalves), and adds the lines done to `progress` a block at
// a time. `take` must only write what belongs to line i or to its half.
template <class Take>
void cutColumn(std::span<const LineHandle> lines, TextView delimiter, int32_t column,
               Encoding encoding, Progress& progress, Take&& take) {
  constexpr size_t kBlock = 4096;
  onTwoHalves(lines.size(), [&](size_t first, size_t last, int half) {
    for (size_t start = first; start < last; start += kBlock) {
      const size_t end = std::min(last, start + kBlock);
      for (size_t i = start; i < end; ++i) {
        take(i, columnValue(lines[i].view(), delimiter, column, encoding), half);
      }
      progress.add(int64_t(end - start));
    }
  });
}

}  // namespace quorvan
