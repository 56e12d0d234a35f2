#include "spill/line_stream.h"

#include <new>

#include "core/line_list.h"
#include "core/progress.h"
#include "spill/input_passes.h"

namespace quorvan::spill {

bool LineStream::tellEncoding() {
  told_ = choice_;
  std::string reason;
  if (seekable_ && !wholeFileEncoding(file_, choice_, told_, reason)) {
    failure_.kind = ReadOutcome::Kind::Failed;
    failure_.reason = reason;
    return false;
  }
  // The walk tells the encoding again from the same first block: the one import tells.
  reader_.emplace(file_, LineReader::kDefaultBlock);
  if (reader_->startsWithUtf16Mark()) {
    failure_.kind = ReadOutcome::Kind::Utf16;
    return false;
  }
  bool whole = false;
  const TextView beginning = reader_->beginning(whole);
  found_ = detectEncoding(beginning, whole, told_);
  return true;
}

StreamOutcome LineStream::run(std::span<LineStep* const> steps, size_t removedFrom,
                              LineOutput* kept, LineOutput* removed,
                              std::atomic<int32_t>& progress) {
  StreamOutcome outcome;
  outcome.removed.assign(steps.size(), 0);
  if ((kept && !kept->begin(found_.byteOrderMark)) ||
      (removed && !removed->begin(found_.byteOrderMark))) {
    outcome.kind = StreamOutcome::Kind::OutputFailed;
    return outcome;
  }
  Progress shown(progress, double(file_.size()));
  int64_t lines = 0;
  bool outputFailed = false;
  outcome.read = walkCountedLines(*reader_, file_, ReadEncoding{told_, std::nullopt},
                                  [&](TextView line, double counted) {
                                    // Import stops at as many lines as a list can count.
                                    if (lines == LineList::kMaxLines) return false;
                                    ++lines;
                                    shown.at(counted);
                                    TextView text = line;
                                    for (size_t k = 0; k < steps.size(); ++k) {
                                      // A removed line goes out as the step saw it.
                                      std::optional<TextView> after;
                                      try {
                                        after = steps[k]->apply(text);
                                      } catch (const std::bad_alloc&) {
                                        // The step's own failure, not the reading's.
                                        outcome.kind = StreamOutcome::Kind::OutOfMemory;
                                        outcome.failedStep = k;
                                        return false;
                                      }
                                      if (after) {
                                        text = *after;
                                        continue;
                                      }
                                      ++outcome.removed[k];
                                      if (k == removedFrom && removed && !removed->line(text)) {
                                        outputFailed = true;
                                        return false;
                                      }
                                      return true;
                                    }
                                    if (kept && !kept->line(text)) {
                                      outputFailed = true;
                                      return false;
                                    }
                                    return true;
                                  });
  outcome.read.lines = int32_t(lines);
  if (outputFailed) {
    outcome.kind = StreamOutcome::Kind::OutputFailed;
  } else if (outcome.kind == StreamOutcome::Kind::OutOfMemory) {
    outcome.read.kind = ReadOutcome::Kind::Complete;
  } else if (!outcome.read.usable()) {
    outcome.kind = StreamOutcome::Kind::ReadFailed;
  }
  return outcome;
}

}  // namespace quorvan::spill
