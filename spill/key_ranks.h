#pragma once
// The engine's order of text keys of a file larger than memory: the keys, each with its line's
// number, go through sorted runs; walking them merged gives every line the rank of its key
// among the distinct keys, which is all the engine's order needs (core/shell_order.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "spill/sorted_runs.h"

namespace quorvan::spill {

class KeyRanks {
 public:
  explicit KeyRanks(const SpillPlace& place);

  // The key of the next line (the first is line 0); false once a spill failed (message()).
  bool add(TextView key);
  uint64_t count() const { return lines_; }
  // Where the engine leaves each line: order[p] is the line at position p. Empty and false
  // (message()) when the runs could not be read back.
  bool engineOrder(bool descending, std::vector<uint32_t>& order, std::atomic<int32_t>& progress,
                   int32_t from, int32_t to);
  const Text& message() const { return runs_ ? runs_->message() : message_; }

 private:
  // Let go once walked, so that the order has the memory to itself.
  std::unique_ptr<SortedRuns> runs_;
  Text message_;
  std::string record_;
  uint64_t lines_ = 0;
  bool failed_ = false;
};

}  // namespace quorvan::spill
