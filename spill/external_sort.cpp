/*
 * Sorts a file's whole lines beyond memory. Each line goes into SortedRuns, which holds runs
 * within part of the budget and spills them. The runs are then merged and their lines written one
 * at a time in the runs' order. Reading takes the first half of the progress, and writing,
 * measured in merged bytes, the second.
 */
#include <algorithm>

#include "core/progress.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"
#include "spill/sorted_runs.h"

namespace quorvan::spill {

SpillOutcome sortBeyondMemory(platform::InputFile& file, EncodingChoice choice, bool descending,
                              const SpillPlace& place, LineOutput& sorted,
                              std::atomic<int32_t>& progress) {
  SpillOutcome outcome;
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason)) return outcome.failRead(std::move(reason));
  if (Text refusal = roomRefusal(place, uint64_t(file.size())); !refusal.empty())
    return outcome.failSpill(std::move(refusal));

  // A run holds its bytes and two handles a line (the list's and the sort's), within what is
  // left of the budget beside the reading block and the sort's own blocks.
  const uint64_t reserved = std::min<uint64_t>(place.budget / 2, uint64_t(48) << 20);
  // `reserved` is half the budget but at most 48 MiB: a 64 MiB budget leaves the runs 32 MiB, and
  // a 1 GiB budget leaves them 976 MiB.
  SortedRuns runs(place, descending, place.budget - reserved, place.budget / 2);
  bool spilled = true;
  Progress reading(progress, double(file.size()) + 1, 0, 50);
  double readBytes = 0;
  outcome.read = walkLines(file, told, [&](TextView line) {
    // After a failed add the remaining lines are still read but ignored, so the read outcome
    // covers the whole file.
    if (!spilled) return;
    spilled = runs.add(line);
    readBytes += double(line.size() + 2);
    reading.at(readBytes);
  });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  if (!spilled || !runs.finish(true)) {
    return outcome.failSpill(runs.message());
  }
  if (!sorted.begin(outcome.read.found.byteOrderMark)) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  Progress writing(progress, double(runs.bytes()) + 1, 50, 50);
  double done = 0;
  while (!runs.empty()) {
    const TextView line = runs.top();
    if (!sorted.line(line)) {
      outcome.kind = SpillOutcome::Kind::OutputFailed;
      return outcome;
    }
    writing.at(done += double(line.size() + 1));
    // A line is popped only after it is written, so a failed write leaves it at the top.
    if (!runs.pop()) return outcome.failSpill(runs.message());
  }
  return outcome;
}

}  // namespace quorvan::spill
