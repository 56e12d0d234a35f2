/*
 * Sorts texts of any total size in bounded memory. SortedRuns gathers texts into a LineList;
 * whenever the held bytes reach the run budget it sorts them and writes them as a run file,
 * folding all runs into one when they reach the open-file limit. finish sorts the last run,
 * keeping a lone run in memory, merges the runs in cascades down to the fan-in, and opens a
 * LoserTree over what remains. empty, top and pop then give the texts in order. LoserTree merges
 * the heads of several RecordReaders and breaks ties by run index.
 */
#include "spill/sorted_runs.h"

#include <algorithm>

#include "core/compare_text.h"
#include "core/fast_sort.h"
#include "io/file_messages.h"

namespace quorvan::spill {

LoserTree::LoserTree(std::vector<std::unique_ptr<RecordReader>>& runs, bool descending)
    : runs_(runs),
      descending_(descending),
      heads_(runs.size()),
      done_(runs.size(), false),
      losers_(runs.size(), 0) {}

// Every run needs its head read before play can compare them; a run that is empty from the start
// is marked done and loses every match.
bool LoserTree::start() {
  for (size_t r = 0; r < runs_.size(); ++r) {
    if (!advance(r)) return false;
  }
  // A single run has no matches to play, so it wins outright.
  winner_ = runs_.size() == 1 ? 0 : play(1);
  return true;
}

bool LoserTree::pop() {
  if (!advance(winner_)) return false;
  size_t current = winner_;
  const size_t k = runs_.size();
  // Climbs from the winner's leaf (current + k) to the root, meeting only the matches that run
  // played; at each node the stored loser and the climber swap when the loser comes first.
  // Example: k 4 and winner 2 give leaf 6, then nodes 3 and 1.
  for (size_t node = (current + k) / 2; node >= 1; node /= 2) {
    if (before(losers_[node], current)) std::swap(losers_[node], current);
  }
  winner_ = current;
  return true;
}

bool LoserTree::before(size_t a, size_t b) const {
  // A finished run comes after everything, so the tree's winner is done only when every run is.
  if (done_[a]) return false;
  if (done_[b]) return true;
  int c = compareText(heads_[a], heads_[b]);
  if (descending_) c = -c;
  // Equal texts go to the lower run index. Only c is negated for descending order, so ties keep
  // run order both ways.
  return c < 0 || (c == 0 && a < b);
}

// The winner below `node` (leaves are k ... 2k-1); the loser of each match stays in it.
size_t LoserTree::play(size_t node) {
  const size_t k = runs_.size();
  // Nodes 1 to k-1 are matches and nodes k to 2k-1 are leaves, so a leaf stands for run node - k.
  // Example: with k 3, leaves 3, 4 and 5 are runs 0, 1 and 2.
  if (node >= k) return node - k;
  const size_t a = play(2 * node);
  const size_t b = play(2 * node + 1);
  if (before(a, b)) {
    losers_[node] = b;
    return a;
  }
  losers_[node] = a;
  return b;
}

bool LoserTree::advance(size_t r) {
  const RecordReader::Status status = runs_[r]->text(heads_[r]);
  if (status == RecordReader::Status::Failed) {
    error_ = runs_[r]->error();
    return false;
  }
  // End marks the run done and its head is no longer compared; only a Failed status stops, with
  // error_ set.
  done_[r] = status == RecordReader::Status::End;
  return true;
}

// A run budget under 4096 bytes is raised to 4096.
SortedRuns::SortedRuns(const SpillPlace& place, bool descending, uint64_t runBudget,
                       uint64_t mergeBudget)
    : place_(place),
      descending_(descending),
      runBudget_(std::max<uint64_t>(runBudget, 4096)),
      mergeBudget_(mergeBudget) {}

size_t SortedRuns::bufferSize(size_t files) const {
  // Shares the merge budget among the open files, each between 4 KiB and 4 MiB. Example: 8 MiB
  // over 17 files gives about 482 KiB each.
  return size_t(std::clamp<uint64_t>(mergeBudget_ / files, 4096, 4 << 20));
}

bool SortedRuns::fail(const SpillError& error) {
  message_ = cannotWriteMessage(place_.shownFolder, error.reason);
  return false;
}

bool SortedRuns::add(TextView text) {
  run_.append(text);
  // held_ charges 16 bytes per text beyond its size against the run budget; bytes_ counts each
  // text with one extra byte.
  held_ += text.size() + 16;
  ++added_;
  bytes_ += text.size() + 1;
  if (held_ < runBudget_) return true;
  return spillRun();
}

// Writes the run's sorted texts as a new run file. Runs stay open until merged: when they are
// as many as may be open, they become one.
bool SortedRuns::spillRun() {
  std::atomic<int32_t> ignored{0};
  // The sort's progress goes to a throwaway counter and is not shown.
  sortTexts(run_.handles(), descending_, ignored, 0, 100);
  SpillError error;
  auto file = SpillFile::create(place_, error);
  if (!file) return fail(error);
  // Only this writer is open, so it may take the whole merge budget, up to 4 MiB.
  RecordWriter writer(*file, bufferSize(1));
  for (const LineHandle& line : run_.handles()) writer.text(line.view());
  if (!writer.flush()) return fail(writer.error());
  runs_.push_back(std::move(file));
  run_ = LineList();
  held_ = 0;
  // With fewer runs than the limit, the new run just joins the list. Example: mostOpenFiles 504
  // lets 502 runs stay, and the 503rd folds them all into one.
  if (runs_.size() < std::max<size_t>(2, mostOpenFiles() - 1)) return true;
  auto merged = SpillFile::create(place_, error);
  if (!merged) return fail(error);
  // runs_.size() + 1 buffers share the budget: one reader per run plus this writer.
  RecordWriter into(*merged, bufferSize(runs_.size() + 1));
  if (!mergeRange(0, runs_.size(), into)) return false;
  runs_.clear();
  runs_.push_back(std::move(merged));
  return true;
}

// Merges runs [first, last) into `writer`, flushed.
bool SortedRuns::mergeRange(size_t first, size_t last, RecordWriter& writer) {
  std::vector<std::unique_ptr<RecordReader>> readers;
  for (size_t r = first; r < last; ++r) {
    SpillError error;
    if (!runs_[r]->rewind(error)) return fail(error);
    // last - first + 1 buffers: the readers of the range plus the writer they feed.
    readers.push_back(std::make_unique<RecordReader>(*runs_[r], bufferSize(last - first + 1)));
  }
  LoserTree tree(readers, descending_);
  if (!tree.start()) return fail(tree.error());
  while (!tree.empty()) {
    writer.text(tree.top());
    if (!tree.pop()) return fail(tree.error());
  }
  if (!writer.flush()) return fail(writer.error());
  return true;
}

bool SortedRuns::finish(bool spillAll) {
  // When nothing was spilled and no spill is asked for, the single run is sorted and read straight
  // from memory.
  if (runs_.empty() && !spillAll) {
    std::atomic<int32_t> ignored{0};
    sortTexts(run_.handles(), descending_, ignored, 0, 100);
    inMemory_ = true;
    return true;
  }
  if (run_.count() > 0 && !spillRun()) return false;
  const size_t fanIn = std::max<size_t>(2, mostOpenFiles() - 1);
  // Cascade: each group of fanIn neighbouring runs becomes one run, until at most fanIn remain.
  // Example: fanIn 3 and 7 runs give groups [0,3), [3,6) and [6,7), leaving 3 runs. A group of one
  // is moved over untouched.
  while (runs_.size() > fanIn) {
    // Neighbouring runs merged into one in their place keep ties in run order.
    std::vector<std::unique_ptr<SpillFile>> merged;
    for (size_t first = 0; first < runs_.size(); first += fanIn) {
      const size_t last = std::min(runs_.size(), first + fanIn);
      if (last - first == 1) {
        merged.push_back(std::move(runs_[first]));
        continue;
      }
      SpillError error;
      auto file = SpillFile::create(place_, error);
      if (!file) return fail(error);
      RecordWriter writer(*file, bufferSize(last - first + 1));
      if (!mergeRange(first, last, writer)) return false;
      // The merged runs' files are closed at once, so their descriptors are free before the next
      // group opens its own.
      for (size_t r = first; r < last; ++r) runs_[r].reset();
      merged.push_back(std::move(file));
    }
    runs_ = std::move(merged);
  }
  return openTree();
}

bool SortedRuns::openTree() {
  for (auto& run : runs_) {
    SpillError error;
    if (!run->rewind(error)) return fail(error);
    readers_.push_back(std::make_unique<RecordReader>(*run, bufferSize(runs_.size())));
  }
  // With no runs at all, reading falls back to the empty in-memory run.
  if (readers_.empty()) {
    inMemory_ = true;
    return true;
  }
  tree_ = std::make_unique<LoserTree>(readers_, descending_);
  return tree_->start() || fail(tree_->error());
}

bool SortedRuns::empty() const {
  // next_ walks the sorted in-memory run, while the tree keeps its own position; finish has
  // already chosen which of the two is read.
  return inMemory_ ? next_ >= size_t(run_.count()) : tree_->empty();
}

TextView SortedRuns::top() const { return inMemory_ ? run_.handles()[next_].view() : tree_->top(); }

bool SortedRuns::pop() {
  if (inMemory_) {
    ++next_;
    return true;
  }
  return tree_->pop() || fail(tree_->error());
}

}  // namespace quorvan::spill
