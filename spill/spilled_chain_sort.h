#pragma once
// The passes of the engine's order (core/shell_order.h) that would need a second list, made
// through spill files instead, so that memory holds the elements alone (8 bytes a line).
//
// Every element goes, with the chain it stands in, into the file of its rank's group (groups of
// neighbouring ranks, as many as the open files allow), in position order; the groups are read
// back in rank order, each put in the stable order of its ranks in memory (or split again by
// narrower groups when it is too large for that), and each element goes to the next free row of
// its chain. The stable order of every chain by rank is that of the whole list by rank, taken
// chain by chain.
#include <cstdint>
#include <span>
#include <vector>

#include "core/shell_order.h"
#include "spill/spill_file.h"

namespace quorvan::spill {

class SpilledChainSort : public ChainSorter {
 public:
  // `spare`: the memory it may use beside the elements (its buffers, a group sorted in memory,
  // a row count a chain).
  SpilledChainSort(const SpillPlace& place, uint64_t spare);

  bool sortChains(std::span<RankedElement> items, size_t gap, bool descending,
                  uint32_t rankCount) override;
  const Text& message() const { return message_; }

  // An element on its way to its row: its rank's place in the pass's order, its line, its chain.
  struct Routed {
    uint32_t bucket;
    uint32_t id;
    uint32_t chain;
  };
  // The elements of a group, buckets [firstBucket, firstBucket + 2^shift), in the stable order
  // of their buckets: a radix sort, 11 bits of the bucket a pass, each pass linear.
  static void sortByBucket(std::vector<Routed>& all, uint32_t firstBucket, int shift);

 private:
  struct Group {
    std::unique_ptr<SpillFile> file;
    std::unique_ptr<RecordWriter> writer;
  };

  bool openGroups(size_t count, std::vector<Group>& groups);
  bool flushGroups(std::vector<Group>& groups);
  // Puts the elements of a group, buckets [firstBucket, firstBucket + 2^shift), in their rows.
  bool settle(Group group, uint32_t firstBucket, int shift);
  void place(const Routed& routed) {
    const uint32_t rank = descending_ ? rankCount_ - 1 - routed.bucket : routed.bucket;
    items_[routed.chain + gap_ * size_t(rows_[routed.chain]++)] = {rank, routed.id};
  }
  bool fail(const SpillError& error);

  const SpillPlace& place_;
  int groupBits_;
  size_t bufferSize_;
  size_t mostInMemory_;
  std::span<RankedElement> items_;
  size_t gap_ = 1;
  bool descending_ = false;
  uint32_t rankCount_ = 0;
  std::vector<uint32_t> rows_;
  Text message_;
};

}  // namespace quorvan::spill
