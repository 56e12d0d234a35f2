#pragma once
// Texts gathered into runs sorted by compareText, spilled to temporary files when they outgrow
// their share of the budget, and read back merged, one at a time, through a tree of losers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/line_list.h"
#include "spill/spill_file.h"

namespace quorvan::spill {

// The heads of k sorted runs, merged through a tree of losers: each step costs log2 k
// comparisons. Ties go to the lower run, so the merge is stable.
class LoserTree {
 public:
  LoserTree(std::vector<std::unique_ptr<RecordReader>>& runs, bool descending);
  // Reads the first text of every run; false on a read error.
  bool start();
  bool empty() const { return done_[winner_]; }
  TextView top() const { return heads_[winner_]; }
  // The next text of the winning run takes its place; false on a read error.
  bool pop();
  const SpillError& error() const { return error_; }

 private:
  bool before(size_t a, size_t b) const;
  size_t play(size_t node);
  bool advance(size_t r);

  std::vector<std::unique_ptr<RecordReader>>& runs_;
  bool descending_;
  std::vector<TextView> heads_;
  std::vector<bool> done_;
  std::vector<size_t> losers_;
  size_t winner_ = 0;
  SpillError error_;
};

class SortedRuns {
 public:
  // `runBudget`: the bytes a run may hold in memory (its texts and two handles each);
  // `mergeBudget`: the read buffers of the merge together.
  SortedRuns(const SpillPlace& place, bool descending, uint64_t runBudget, uint64_t mergeBudget);

  // False once a spill failed (message()).
  bool add(TextView text);
  // The texts added, in order from here on: the last run sorted, and when runs were spilled,
  // all merged (in cascades when they are more than the open-file limit allows). A run that
  // never left memory is read from memory, unless `spillAll`.
  bool finish(bool spillAll);

  // After finish(): the smallest text not yet taken (the largest descending).
  bool empty() const;
  TextView top() const;
  // False on a read error (message()).
  bool pop();

  uint64_t count() const { return added_; }
  uint64_t bytes() const { return bytes_; }
  const Text& message() const { return message_; }

 private:
  bool spillRun();
  bool mergeRange(size_t first, size_t last, RecordWriter& writer);
  bool openTree();
  size_t bufferSize(size_t files) const;
  bool fail(const SpillError& error);

  const SpillPlace& place_;
  bool descending_;
  uint64_t runBudget_;
  uint64_t mergeBudget_;
  LineList run_;
  uint64_t held_ = 0;
  uint64_t added_ = 0;
  uint64_t bytes_ = 0;
  std::vector<std::unique_ptr<SpillFile>> runs_;
  // Reading: from memory, or through the tree.
  bool inMemory_ = false;
  size_t next_ = 0;
  std::vector<std::unique_ptr<RecordReader>> readers_;
  std::unique_ptr<LoserTree> tree_;
  Text message_;
};

}  // namespace quorvan::spill
