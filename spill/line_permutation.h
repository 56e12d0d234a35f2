#pragma once
// A reordering of a file larger than memory, applied on disk: only where each line goes is held
// in memory (4 bytes a line); the texts go through spill files by ranges of their positions.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "spill/beyond_memory.h"

namespace quorvan::spill {

// Walks the file again from its start in `told`'s encoding and hands its lines to `onLine` in
// the order where line i (0-based) stands at position destination[i]. Each range of positions
// goes into a spill file of its own, a range that outgrows its share of the budget being split
// again, and is then read back and put in order in memory. `destination` is let go once the
// file is walked. Fills `outcome`'s kind and message on a failure (a file that no longer has
// the lines counted before is InputChanged, named by `path`); progress runs from `from` over
// `span`.
void writeInOrder(platform::InputFile& file, TextView path, EncodingChoice told,
                  std::vector<uint32_t> destination, const SpillPlace& place,
                  const std::function<bool(TextView)>& onLine, SpillOutcome& outcome,
                  std::atomic<int32_t>& progress, double from, double span);

// The destinations of an order: order[p] is the line at position p; the result gives each
// line its position. `order` is let go first when it can be.
std::vector<uint32_t> destinationsOf(std::vector<uint32_t> order);

}  // namespace quorvan::spill
