#pragma once
// Steps that change or remove lines one at a time, run over a file or a pipe as it is read:
// each line is cut, passed through the steps and written before the next block is read, so
// memory stays at a few blocks whatever the file (past its longest line) and output starts
// before input ends.
//
// The lines are those import finds: its line rules, its encoding. A regular file is told
// GBK or UTF-8 by a first pass over all of it, as import reads it whole; a pipe or standard
// input, which can be read only once, by its first block (4 MiB), as import tells it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/counted_reading.h"
#include "io/line_reader.h"
#include "platform/files.h"
#include "spill/beyond_memory.h"

namespace quorvan::spill {

// One step of a chain.
class LineStep {
 public:
  virtual ~LineStep() = default;
  // The line after the step: the line itself, or its new text (good until the step's next
  // call); nothing when the step removes it. Called from one thread.
  virtual std::optional<TextView> apply(TextView line) = 0;
  // A step of its own with the same settings, for a second thread, when the step's lines may
  // be taken in any order (it keeps nothing from one line to the next); else nothing.
  virtual std::unique_ptr<LineStep> twin() const { return nullptr; }
};

// The steps of a stream and where their lines go. A line enters at any step: the input's at
// the first, the lines a merge adds after all others at the step after it.
class LineChain {
 public:
  // A line that passes every step goes to `kept`; a line that step `removedFrom` removes goes
  // to `removed`. Both outputs (either may be null) begin with the byte order mark the lines
  // have when their first line comes or, with no line, at finish().
  LineChain(std::vector<LineStep*> steps, size_t removedFrom, LineOutput* kept,
            LineOutput* removed);

  // The mark of the lines from here on: a merge into no lines may bring its file's.
  void setByteOrderMark(bool mark) { mark_ = mark; }
  // The steps from `from` on anew, with the outputs, for lines in the encoding a merge into no
  // lines brought (no line has come to them yet).
  void replaceFrom(size_t from, std::span<LineStep* const> steps, size_t removedFrom,
                   LineOutput* kept, LineOutput* removed);
  size_t size() const { return steps_.size(); }

  // Passes `line` through the steps from `first` on; false when an output failed or a step ran
  // out of memory (the chain ends: failed() says which).
  bool pass(TextView line, size_t first);
  // A line that passed every step (or, `removed`, that step removedFrom removed) to its
  // output; false when the output failed (the chain ends).
  bool emit(TextView text, bool removed);
  // The chain ends: step `step` ran out of memory on a line.
  void failOutOfMemory(size_t step);

  // The twins of all the steps, for a chain on a second thread; none when a step has none.
  std::vector<std::unique_ptr<LineStep>> twinSteps() const;
  size_t removedFrom() const { return removedFrom_; }
  bool writesKept() const { return kept_ != nullptr; }
  bool writesRemoved() const { return removed_ != nullptr; }
  // Adds the counts of a twin chain, whose lines were this chain's.
  void addCounts(const LineChain& twin);
  // The outputs that had no line begin; false when one failed.
  bool finish();

  enum class Failure { None, Output, OutOfMemory };
  Failure failed() const { return failure_; }
  size_t failedStep() const { return failedStep_; }
  // By step: the lines it removed, the lines that came to it.
  const std::vector<int64_t>& removed() const { return removedCounts_; }
  const std::vector<int64_t>& reached() const { return reached_; }

 private:
  bool begin(LineOutput* output, bool& begun);

  std::vector<LineStep*> steps_;
  size_t removedFrom_;
  LineOutput* kept_;
  LineOutput* removed_;
  bool mark_ = false;
  bool keptBegun_ = false;
  bool removedBegun_ = false;
  Failure failure_ = Failure::None;
  size_t failedStep_ = 0;
  std::vector<int64_t> removedCounts_;
  std::vector<int64_t> reached_;
};

struct StreamOutcome {
  enum class Kind {
    Done,
    ReadFailed,    // `read` says why; on standard output the lines before went out already
    OutputFailed,  // an output returned false
    OutOfMemory,   // step `failedStep` ran out of memory on a line
  };
  Kind kind = Kind::Done;
  ReadOutcome read;              // the input as read: its non-empty lines, encoding, early stop
  std::vector<int64_t> removed;  // by step: the lines it removed
  size_t failedStep = 0;
};

class LineStream {
 public:
  // `seekable`: a regular file, which can be read twice.
  LineStream(platform::InputFile& file, EncodingChoice choice, bool seekable)
      : file_(file), choice_(choice), seekable_(seekable) {}

  // Tells the input's encoding, before any line is cut; false when the input cannot be read
  // (failure() says why).
  bool tellEncoding();
  const FileEncoding& encoding() const { return found_; }
  const ReadOutcome& failure() const { return failure_; }

  // Passes each non-empty line through `steps` in order. A line that passes every step goes
  // to `kept`; a line that step `removedFrom` removes goes to `removed`. Both outputs (either
  // may be null) begin with the byte order mark when the input had one, even with no line.
  // Call once, after tellEncoding().
  StreamOutcome run(std::span<LineStep* const> steps, size_t removedFrom, LineOutput* kept,
                    LineOutput* removed, std::atomic<int32_t>& progress);
  // The input's lines into `chain` at its first step, the outputs not yet begun (the chain's
  // mark set to the input's). Call once, after tellEncoding().
  StreamOutcome run(LineChain& chain, std::atomic<int32_t>& progress);

 private:
  platform::InputFile& file_;
  EncodingChoice choice_;
  bool seekable_;
  EncodingChoice told_ = EncodingChoice::Auto;
  FileEncoding found_;
  ReadOutcome failure_;
  std::optional<LineReader> reader_;
};

}  // namespace quorvan::spill
