#include <algorithm>
#include <vector>

#include "core/compare_text.h"
#include "core/fast_sort.h"
#include "core/line_list.h"
#include "core/progress.h"
#include "io/file_messages.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"

namespace quorvan::spill {
namespace {

// The heads of k sorted runs, merged through a tree of losers: each step costs log2 k
// comparisons. Ties go to the lower run, so the merge is stable.
class LoserTree {
 public:
  LoserTree(std::vector<std::unique_ptr<RecordReader>>& runs, bool descending)
      : runs_(runs),
        descending_(descending),
        heads_(runs.size()),
        done_(runs.size(), false),
        losers_(runs.size(), 0) {}

  // Reads the first line of every run; false on a read error.
  bool start() {
    for (size_t r = 0; r < runs_.size(); ++r) {
      if (!advance(r)) return false;
    }
    winner_ = runs_.size() == 1 ? 0 : play(1);
    return true;
  }
  bool empty() const { return done_[winner_]; }
  TextView top() const { return heads_[winner_]; }
  // The next line of the winning run takes its place; false on a read error.
  bool pop() {
    if (!advance(winner_)) return false;
    size_t current = winner_;
    const size_t k = runs_.size();
    for (size_t node = (current + k) / 2; node >= 1; node /= 2) {
      if (before(losers_[node], current)) std::swap(losers_[node], current);
    }
    winner_ = current;
    return true;
  }
  const SpillError& error() const { return error_; }

 private:
  bool before(size_t a, size_t b) const {
    if (done_[a]) return false;
    if (done_[b]) return true;
    int c = compareText(heads_[a], heads_[b]);
    if (descending_) c = -c;
    return c < 0 || (c == 0 && a < b);
  }
  // The winner below `node` (leaves are k ... 2k-1); the loser of each match stays in it.
  size_t play(size_t node) {
    const size_t k = runs_.size();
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
  bool advance(size_t r) {
    const RecordReader::Status status = runs_[r]->text(heads_[r]);
    if (status == RecordReader::Status::Failed) {
      error_ = runs_[r]->error();
      return false;
    }
    done_[r] = status == RecordReader::Status::End;
    return true;
  }

  std::vector<std::unique_ptr<RecordReader>>& runs_;
  bool descending_;
  std::vector<TextView> heads_;
  std::vector<bool> done_;
  std::vector<size_t> losers_;
  size_t winner_ = 0;
  SpillError error_;
};

class Sorter {
 public:
  Sorter(const SpillPlace& place, bool descending) : place_(place), descending_(descending) {}

  // Writes the sorted lines of `run` as a new run file.
  bool spillRun(LineList& run) {
    std::atomic<int32_t> ignored{0};
    sortTexts(run.handles(), descending_, ignored, 0, 100);
    SpillError error;
    auto file = SpillFile::create(place_, error);
    if (!file) return fail(error);
    RecordWriter writer(*file, bufferSize(1));
    for (const LineHandle& line : run.handles()) writer.text(line.view());
    if (!writer.flush()) return fail(writer.error());
    runs_.push_back(std::move(file));
    run = LineList();
    // Runs stay open until merged: when they are as many as may be open, they become one.
    if (runs_.size() >= std::max<size_t>(2, mostOpenFiles() - 1)) return mergeAllIntoOne();
    return true;
  }

  // The runs so far merged into one run in their place.
  bool mergeAllIntoOne() {
    SpillError error;
    auto file = SpillFile::create(place_, error);
    if (!file) return fail(error);
    RecordWriter writer(*file, bufferSize(runs_.size() + 1));
    if (!mergeRange(0, runs_.size(), [&writer](TextView line) {
          writer.text(line);
          return true;
        }))
      return false;
    if (!writer.flush()) return fail(writer.error());
    runs_.clear();
    runs_.push_back(std::move(file));
    return true;
  }

  // Merges the runs, in cascades of at most the fan-in, the last one into `out`.
  bool merge(LineOutput& out, bool& outputFailed, std::atomic<int32_t>& progress) {
    const size_t fanIn = std::max<size_t>(2, mostOpenFiles() - 1);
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
        if (!mergeRange(first, last, [&writer](TextView line) {
              writer.text(line);
              return true;
            }))
          return false;
        if (!writer.flush()) return fail(writer.error());
        for (size_t r = first; r < last; ++r) runs_[r].reset();
        merged.push_back(std::move(file));
      }
      runs_ = std::move(merged);
    }
    Progress writing(progress, double(written_) + 1, 50, 50);
    double done = 0;
    return mergeRange(0, runs_.size(), [&](TextView line) {
      if (!out.line(line)) {
        outputFailed = true;
        return false;
      }
      writing.at(done += double(line.size() + 1));
      return true;
    });
  }

  void count(uint64_t bytes) { written_ += bytes; }
  const Text& message() const { return message_; }

 private:
  size_t bufferSize(size_t files) const {
    return size_t(std::clamp<uint64_t>(place_.budget / 2 / files, 4096, 4 << 20));
  }

  template <class Emit>
  bool mergeRange(size_t first, size_t last, Emit emit) {
    if (first == last) return true;
    std::vector<std::unique_ptr<RecordReader>> readers;
    for (size_t r = first; r < last; ++r) {
      SpillError error;
      if (!runs_[r]->rewind(error)) return fail(error);
      readers.push_back(std::make_unique<RecordReader>(*runs_[r], bufferSize(last - first + 1)));
    }
    LoserTree tree(readers, descending_);
    if (!tree.start()) return fail(tree.error());
    while (!tree.empty()) {
      if (!emit(tree.top())) return false;
      if (!tree.pop()) return fail(tree.error());
    }
    return true;
  }

  bool fail(const SpillError& error) {
    message_ = cannotWriteMessage(place_.shownFolder, error.reason);
    return false;
  }

  const SpillPlace& place_;
  bool descending_;
  std::vector<std::unique_ptr<SpillFile>> runs_;
  uint64_t written_ = 0;
  Text message_;
};

}  // namespace

SpillOutcome sortBeyondMemory(platform::InputFile& file, EncodingChoice choice, bool descending,
                              const SpillPlace& place, LineOutput& sorted,
                              std::atomic<int32_t>& progress) {
  SpillOutcome outcome;
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason)) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    outcome.read.kind = ReadOutcome::Kind::Failed;
    outcome.read.reason = std::move(reason);
    return outcome;
  }
  if (Text refusal = roomRefusal(place, uint64_t(file.size())); !refusal.empty()) {
    outcome.kind = SpillOutcome::Kind::SpillFailed;
    outcome.message = std::move(refusal);
    return outcome;
  }

  // A run holds its bytes and two handles a line (the list's and the sort's), within what is
  // left of the budget beside the reading block and the sort's own blocks.
  const uint64_t reserved = std::min<uint64_t>(place.budget / 2, uint64_t(48) << 20);
  const uint64_t runBudget = std::max<uint64_t>(place.budget - reserved, 4096);
  Sorter sorter(place, descending);
  LineList run;
  uint64_t held = 0;
  bool spilled = true;
  Progress reading(progress, double(file.size()) + 1, 0, 50);
  double readBytes = 0;
  outcome.read = walkLines(file, told, [&](TextView line) {
    if (!spilled) return;
    run.append(line);
    held += line.size() + 16;
    sorter.count(line.size() + 1);
    readBytes += double(line.size() + 2);
    reading.at(readBytes);
    if (held >= runBudget) {
      spilled = sorter.spillRun(run);
      held = 0;
    }
  });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  if (!spilled || (run.count() > 0 && !sorter.spillRun(run))) {
    outcome.kind = SpillOutcome::Kind::SpillFailed;
    outcome.message = sorter.message();
    return outcome;
  }
  if (!sorted.begin(outcome.read.found.byteOrderMark)) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  bool outputFailed = false;
  if (!sorter.merge(sorted, outputFailed, progress)) {
    outcome.kind =
        outputFailed ? SpillOutcome::Kind::OutputFailed : SpillOutcome::Kind::SpillFailed;
    outcome.message = sorter.message();
  }
  return outcome;
}

}  // namespace quorvan::spill
