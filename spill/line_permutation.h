#pragma once
// A reordering of a file larger than memory, applied on disk: only where each line goes is held
// in memory (4 bytes a line, or the 8 of the order it came from); the texts go through spill
// files by ranges of their positions.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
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
// Where each line goes: at[i] is line i's position, in memory (`bytes` of it) that `owner` holds.
struct LineDestinations {
  std::span<const uint32_t> at;
  std::shared_ptr<const void> owner;
  uint64_t bytes = 0;
};

void writeInOrder(platform::InputFile& file, TextView path, EncodingChoice told,
                  LineDestinations destination, const SpillPlace& place,
                  const std::function<bool(TextView)>& onLine, SpillOutcome& outcome,
                  std::atomic<int32_t>& progress, double from, double span);

// The destinations of an order: order[p] is the line at position p; the result gives each
// line its position. `order` is let go first when it can be.
LineDestinations destinationsOf(std::vector<uint32_t> order);

}  // namespace quorvan::spill
