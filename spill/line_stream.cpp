/*
 * Reads an input line by line and runs each line through a chain of steps. Lines that pass every
 * step go to a kept output, and lines removed by one chosen step go to a removed output.
 * tellEncoding must come first. It settles the encoding choice, by a pass over the whole input
 * when the input is seekable, and it opens the LineReader whose first block gives the found
 * encoding. run then walks the lines with that reader, hands them to LineLanes for a seekable file
 * or straight to the chain for a pipe, and folds the chain's failure and the read's outcome into
 * one StreamOutcome.
 */
#include "spill/line_stream.h"

#include <new>
#include <utility>

#include "core/line_list.h"
#include "core/progress.h"
#include "spill/input_passes.h"
#include "spill/line_lanes.h"

namespace quorvan::spill {

bool LineStream::tellEncoding() {
  // told_ starts as the caller's choice; for a seekable input the whole-file pass may settle it
  // further, and a pipe keeps it as given.
  told_ = choice_;
  std::string reason;
  if (seekable_ && !wholeFileEncoding(file_, choice_, told_, reason)) {
    failure_.kind = ReadOutcome::Kind::Failed;
    failure_.reason = reason;
    return false;
  }
  // The walk tells the encoding again from the same first block: the one import tells.
  reader_.emplace(file_, LineReader::kDefaultBlock);
  // A UTF-16 mark ends the stream before any line is cut: failure_ gets that kind and no reason.
  if (reader_->startsWithUtf16Mark()) {
    failure_.kind = ReadOutcome::Kind::Utf16;
    return false;
  }
  bool whole = false;
  const TextView beginning = reader_->beginning(whole);
  // found_, its byte order mark included, comes from the first block; whole says whether that
  // block held the entire input.
  found_ = detectEncoding(beginning, whole, told_);
  return true;
}

// Both counters start at zero for each step, so removed() and reached() line up with steps_ by
// index.
LineChain::LineChain(std::vector<LineStep*> steps, size_t removedFrom, LineOutput* kept,
                     LineOutput* removed)
    : steps_(std::move(steps)),
      removedFrom_(removedFrom),
      kept_(kept),
      removed_(removed),
      removedCounts_(steps_.size(), 0),
      reached_(steps_.size(), 0) {}

void LineChain::replaceFrom(size_t from, std::span<LineStep* const> steps, size_t removedFrom,
                            LineOutput* kept, LineOutput* removed) {
  // Steps before `from` stay, and so do their counts; the new steps follow them, and the counters
  // are resized to match.
  steps_.resize(from);
  steps_.insert(steps_.end(), steps.begin(), steps.end());
  removedCounts_.resize(steps_.size(), 0);
  reached_.resize(steps_.size(), 0);
  removedFrom_ = removedFrom;
  kept_ = kept;
  removed_ = removed;
}

bool LineChain::begin(LineOutput* output, bool& begun) {
  // Each output is begun at most once, and a null output needs no beginning; mark_ is read at this
  // moment, so a mark set before the first line reaches the output.
  if (begun || !output) return true;
  begun = true;
  if (output->begin(mark_)) return true;
  failure_ = Failure::Output;
  return false;
}

bool LineChain::pass(TextView line, size_t first) {
  TextView text = line;
  for (size_t k = first; k < steps_.size(); ++k) {
    // Every line that comes to step k counts in reached_[k], even if the step then throws.
    ++reached_[k];
    // A removed line goes out as the step saw it.
    std::optional<TextView> after;
    try {
      after = steps_[k]->apply(text);
    } catch (const std::bad_alloc&) {
      // The step's own failure, not the reading's.
      failOutOfMemory(k);
      return false;
    }
    if (after) {
      text = *after;
      continue;
    }
    // A removal at any step ends the line's walk, but only step removedFrom_ sends the line to the
    // removed output. Example: with removedFrom_ 1, a line removed at step 2 counts in
    // removedCounts_[2] and goes nowhere.
    ++removedCounts_[k];
    if (k != removedFrom_) return true;
    return emit(text, true);
  }
  return emit(text, false);
}

bool LineChain::emit(TextView text, bool removed) {
  LineOutput* output = removed ? removed_ : kept_;
  // With no output on this side the line is simply not written, which is not a failure.
  if (!output) return true;
  if (!begin(output, removed ? removedBegun_ : keptBegun_)) return false;
  if (output->line(text)) return true;
  failure_ = Failure::Output;
  return false;
}

void LineChain::failOutOfMemory(size_t step) {
  failure_ = Failure::OutOfMemory;
  failedStep_ = step;
}

std::vector<std::unique_ptr<LineStep>> LineChain::twinSteps() const {
  std::vector<std::unique_ptr<LineStep>> twins;
  for (const LineStep* step : steps_) {
    twins.push_back(step->twin());
    // One step without a twin empties the whole set, so a caller gets a twin for every step or
    // none.
    if (!twins.back()) return {};
  }
  return twins;
}

void LineChain::addCounts(const LineChain& twin) {
  // Sums index by index over the steps both chains have, so a twin chain built from twinSteps()
  // adds onto the matching steps.
  for (size_t k = 0; k < steps_.size() && k < twin.steps_.size(); ++k) {
    removedCounts_[k] += twin.removedCounts_[k];
    reached_[k] += twin.reached_[k];
  }
}

// Begins any output that no line reached, so even an empty input still gets its begin call with
// the mark.
bool LineChain::finish() { return begin(kept_, keptBegun_) && begin(removed_, removedBegun_); }

StreamOutcome LineStream::run(std::span<LineStep* const> steps, size_t removedFrom,
                              LineOutput* kept, LineOutput* removed,
                              std::atomic<int32_t>& progress) {
  LineChain chain(std::vector<LineStep*>(steps.begin(), steps.end()), removedFrom, kept, removed);
  StreamOutcome outcome = run(chain, progress);
  // finish runs only after a clean walk; a failed chain leaves its outputs as they were.
  if (outcome.kind == StreamOutcome::Kind::Done && !chain.finish())
    outcome.kind = StreamOutcome::Kind::OutputFailed;
  return outcome;
}

StreamOutcome LineStream::run(LineChain& chain, std::atomic<int32_t>& progress) {
  StreamOutcome outcome;
  chain.setByteOrderMark(found_.byteOrderMark);
  Progress shown(progress, double(file_.size()));
  // A file's lines are passed on both cores. A pipe's are passed as they come, so that each
  // line goes out before the next block is waited for.
  std::unique_ptr<LineLanes> lanes = seekable_ ? LineLanes::start(chain) : nullptr;
  // lines counts every line handed on. At LineList::kMaxLines the callback returns false and the
  // walk stops.
  int64_t lines = 0;
  outcome.read = walkCountedLines(*reader_, file_, ReadEncoding{told_, std::nullopt},
                                  [&](TextView line, double counted) {
                                    // Import stops at as many lines as a list can count.
                                    if (lines == LineList::kMaxLines) return false;
                                    ++lines;
                                    shown.at(counted);
                                    // A false from the chain or the lanes also stops the walk.
                                    return lanes ? lanes->pass(line) : chain.pass(line, 0);
                                  });
  // The lanes are finished before the chain's counts and failure are read.
  if (lanes) lanes->finish();
  outcome.read.lines = int32_t(lines);
  outcome.removed = chain.removed();
  // An output failure takes precedence over an out-of-memory step, which takes precedence over a
  // read failure. For out-of-memory the read is marked Complete, because the chain stopped the
  // walk, not the input.
  if (chain.failed() == LineChain::Failure::Output) {
    outcome.kind = StreamOutcome::Kind::OutputFailed;
  } else if (chain.failed() == LineChain::Failure::OutOfMemory) {
    outcome.kind = StreamOutcome::Kind::OutOfMemory;
    outcome.failedStep = chain.failedStep();
    outcome.read.kind = ReadOutcome::Kind::Complete;
  } else if (!outcome.read.usable()) {
    outcome.kind = StreamOutcome::Kind::ReadFailed;
  }
  return outcome;
}

}  // namespace quorvan::spill
