#pragma once
// The engine's order of the keys of a file larger than memory: the keys, each with its line's
// number, go through sorted runs; walking them merged gives every line the rank of its key
// among the distinct keys, which is all the engine's order needs (core/shell_order.h). Memory
// holds each line's rank and number, 8 bytes a line, and nothing else a line: the passes of the
// order that would need more go through spill files (spill/spilled_chain_sort.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/shell_order.h"
#include "spill/line_permutation.h"
#include "spill/sorted_runs.h"

namespace quorvan::spill {

class KeyRanks {
 public:
  // Text keys, or numbers compared by `compare` when it is given.
  explicit KeyRanks(const SpillPlace& place, NumberCompare compare = nullptr);

  // The key of the next line (the first is line 0); false once a spill failed (message()).
  bool add(TextView key);
  bool addNumber(double key);
  uint64_t count() const { return lines_; }

  // Every line's rank, from the keys merged: elements()[i] = {rank, i}. Numbers that compare
  // equal only through their neighbours mark their rank loose (keys().looseRanks); their order
  // needs their values, which the caller gives in keys() (values and valueIds) before
  // destinations(). False (message()) when the runs could not be read back.
  bool rank();
  RankedKeys& keys() { return keys_; }
  const RankedElement* elements() const { return items_.get(); }

  // Where the engine puts each line, after rank(): false (message()) when the spill failed.
  bool destinations(bool descending, LineDestinations& out, std::atomic<int32_t>& progress,
                    int32_t from, int32_t to);
  const Text& message() const { return message_.empty() && runs_ ? runs_->message() : message_; }

 private:
  bool addRecord();

  const SpillPlace& place_;
  NumberCompare compare_;
  // Let go once walked, so that the order has the memory to itself.
  std::unique_ptr<SortedRuns> runs_;
  std::unique_ptr<RankedElement[]> items_;
  RankedKeys keys_;
  Text message_;
  std::string record_;
  uint64_t lines_ = 0;
  bool failed_ = false;
};

}  // namespace quorvan::spill
