/*
 * Removes from a file the lines whose whole text, or whose value in a chosen column, appears among
 * the non-empty lines or column values of a comparison file, without holding either side in
 * memory. Both sides become sorted runs. EntryCursor walks the comparison entries forward in step
 * with the lines taken in key order, so each side is passed once. By whole line the lines' own
 * runs are merged and written in sorted order; by column the keys are ranked with KeyRanks and
 * writeInOrder feeds the lines back in ascending key order. Found lines are counted and go to
 * `removed` when it is given; the rest go to `kept`.
 */
#include <algorithm>

#include "core/columns.h"
#include "core/compare_text.h"
#include "core/progress.h"
#include "io/file_messages.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"
#include "spill/key_ranks.h"
#include "spill/line_permutation.h"
#include "spill/sorted_runs.h"

namespace quorvan::spill {
namespace {

// What a run of sorted texts may hold while another side is held too: half of what a lone sort
// holds.
uint64_t halfRun(const SpillPlace& place) {
  // With a 100 MiB budget, 48 MiB is reserved and each of the two sides' runs gets 26 MiB.
  const uint64_t reserved = std::min<uint64_t>(place.budget / 2, uint64_t(48) << 20);
  return (place.budget - reserved) / 2;
}

// The comparison file's non-empty lines (or non-empty values of its column), in `encoding`, into
// sorted runs, with the rules of the in-memory reading.
ReadOutcome readComparison(const SubtractKey& key, Encoding encoding, SortedRuns& entries,
                           bool& spilled) {
  ReadOutcome outcome;
  platform::InputFile file;
  if (!file.open(key.comparePath)) {
    outcome.kind = ReadOutcome::Kind::Failed;
    outcome.reason = file.reason();
    return outcome;
  }
  const TextView delimiter = encoding == Encoding::Gbk ? key.gbkDelimiter : key.utf8Delimiter;
  int64_t stored = 0;
  outcome = walkCountedLines(
      file, LineReader::kDefaultBlock, ReadEncoding{EncodingChoice::Auto, encoding},
      [&](TextView line, double) {
        const TextView entry = key.compareColumn > 0
                                   ? columnValue(line, delimiter, key.compareColumn, encoding)
                                   : line;
        // Empty entries are neither stored nor counted; returning false stops the walk once an add
        // has failed.
        if (entry.empty()) return true;
        ++stored;
        spilled = spilled && entries.add(entry);
        return spilled;
      });
  // `lines` reports the stored entries, capped at INT32_MAX.
  outcome.lines = int32_t(std::min<int64_t>(stored, INT32_MAX));
  return outcome;
}

// The walk of the sorted lines along the sorted entries: the cursor only moves forward and never
// past an equal entry.
class EntryCursor {
 public:
  explicit EntryCursor(SortedRuns& entries) : entries_(entries) {}
  // Whether `key` is among the entries; false with failed() when they could not be read.
  bool holds(TextView key) {
    // Entries below the key are dropped for good, so keys must arrive in non-decreasing order.
    while (!entries_.empty() && compareText(entries_.top(), key) < 0) {
      if (!entries_.pop()) {
        failed_ = true;
        return false;
      }
    }
    // An equal top is not popped, so every line with the same key finds it.
    return !entries_.empty() && compareText(entries_.top(), key) == 0;
  }
  bool failed() const { return failed_; }

 private:
  SortedRuns& entries_;
  bool failed_ = false;
};

}  // namespace

SpillOutcome subtractBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                  const SubtractKey& key, const SpillPlace& place, LineOutput& kept,
                                  LineOutput* removed, std::atomic<int32_t>& progress) {
  SpillOutcome outcome;
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason)) return outcome.failRead(std::move(reason));
  // A pipe's size is not known, and opening it here could take its writer.
  uint64_t comparedSize = 0;
  // The comparison file is opened only to learn its size, which adds to what roomRefusal weighs; a
  // file that fails to open adds nothing.
  if (platform::InputFile compared;
      !platform::isStream(key.comparePath) && compared.open(key.comparePath))
    comparedSize = uint64_t(std::max<int64_t>(compared.size(), 0));
  if (Text refusal = roomRefusal(place, uint64_t(file.size()) + comparedSize); !refusal.empty())
    return outcome.failSpill(std::move(refusal));
  auto spillFailed = [&outcome](const Text& message) { return outcome.failSpill(message); };

  const Encoding encoding = told == EncodingChoice::Gbk ? Encoding::Gbk : Encoding::Utf8;
  const TextView delimiter = encoding == Encoding::Gbk ? key.gbkDelimiter : key.utf8Delimiter;
  const bool byColumn = key.sourceColumn > 0;

  // The lines (whole) or their keys (by column), sorted in runs.
  SortedRuns lines(place, false, halfRun(place), place.budget / 4);
  KeyRanks ranks(place);
  bool spilled = true;
  Progress reading(progress, double(file.size()) + 1, 0, 30);
  double readBytes = 0;
  outcome.read = walkLines(file, told, [&](TextView line) {
    if (!spilled) return;
    spilled = byColumn ? ranks.add(columnValue(line, delimiter, key.sourceColumn, encoding))
                       : lines.add(line);
    reading.at(readBytes += double(line.size() + 2));
  });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  if (!spilled) return spillFailed(byColumn ? ranks.message() : lines.message());
  const uint64_t count = byColumn ? ranks.count() : lines.count();
  // Only the column path holds an order in memory, so only it is checked against the budget.
  if (byColumn && engineOrderBytes(count, Reordering::TextKeys) > place.budget) {
    outcome.kind = SpillOutcome::Kind::OverBudget;
    outcome.message = orderOverBudgetMessage(count, Reordering::TextKeys, place.budget);
    return outcome;
  }
  if (!byColumn && !lines.finish(false)) return spillFailed(lines.message());

  SortedRuns entries(place, false, halfRun(place), place.budget / 4);
  spilled = true;
  outcome.compared = readComparison(key, encoding, entries, spilled);
  if (!spilled) return spillFailed(entries.message());
  if (!outcome.compared.usable()) {
    outcome.kind = SpillOutcome::Kind::CompareFailed;
    return outcome;
  }
  progress.store(40, std::memory_order_relaxed);

  LineDestinations destinations;
  // By column, the keys are ranked and given ascending destinations before the entries are
  // finished.
  if (byColumn && (!ranks.rank() || !ranks.destinations(false, destinations, progress, 40, 60)))
    return spillFailed(ranks.message());
  // By column the entries spill, so that memory holds the order and not them as well.
  if (!entries.finish(byColumn)) return spillFailed(entries.message());

  if (!kept.begin(outcome.read.found.byteOrderMark) ||
      (removed && !removed->begin(outcome.read.found.byteOrderMark))) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  EntryCursor cursor(entries);
  bool outputFailed = false;
  // put returns false to stop the walk, either when the entries could not be read or when a write
  // failed; the latter sets outputFailed so the two can be told apart.
  const auto put = [&](TextView line, TextView lineKey) {
    const bool found = cursor.holds(lineKey);
    if (cursor.failed()) return false;
    if (found) ++outcome.removed;
    // A found line with no `removed` output is dropped but still counted.
    if (found ? (!removed || removed->line(line)) : kept.line(line)) return true;
    outputFailed = true;
    return false;
  };
  const auto walkFailed = [&] {
    // A cursor failure reports the entries' message; otherwise the lines' message is kept, also
    // for an output failure.
    outcome.kind =
        outputFailed ? SpillOutcome::Kind::OutputFailed : SpillOutcome::Kind::SpillFailed;
    outcome.message = cursor.failed() ? entries.message() : lines.message();
    return outcome;
  };
  if (byColumn) {
    writeInOrder(
        file, path, told, std::move(destinations), place,
        [&](TextView line) {
          return put(line, columnValue(line, delimiter, key.sourceColumn, encoding));
        },
        outcome, progress, 60, 40);
    // writeInOrder sees only that put stopped it and reports SpillFailed; that is sorted here into
    // an output failure or an entries read failure. A walk that ends Done with a failed cursor is
    // still turned into a failure.
    if (outcome.kind == SpillOutcome::Kind::Done && cursor.failed()) return walkFailed();
    if (outcome.kind == SpillOutcome::Kind::SpillFailed && outputFailed)
      outcome.kind = SpillOutcome::Kind::OutputFailed;
    if (outcome.kind == SpillOutcome::Kind::SpillFailed && cursor.failed())
      outcome.message = entries.message();
    return outcome;
  }
  Progress writing(progress, double(count) + 1, 40, 60);
  // The merged lines come out in ascending order, the order EntryCursor needs, and each line is
  // its own key.
  for (double done = 0; !lines.empty();) {
    const TextView line = lines.top();
    if (!put(line, line)) return walkFailed();
    writing.at(++done);
    if (!lines.pop()) return walkFailed();
  }
  return outcome;
}

}  // namespace quorvan::spill
