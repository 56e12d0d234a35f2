/*
 * Keeps the lines of a split and of a merge in unlinked spill files, so that neither holds them in
 * memory. SplitStep passes each line on unchanged while writing it as a record. Once the stream is
 * done, writeParts flushes, rewinds and hands the records to writeSplitParts through SpilledLines.
 * MergeSpool reads each merged file into a spill file of its own, tracking the running line total
 * and the store's encoding. replay later feeds those records back in file order, releasing each
 * file as it is finished.
 */
#include "spill/merge_split_stream.h"

#include <limits>
#include <utility>

#include "core/line_list.h"
#include "core/progress.h"
#include "io/file_messages.h"
#include "platform/files.h"
#include "spill/input_passes.h"

namespace quorvan::spill {
namespace {

// One buffer size, 1 MiB, for every record reader and writer here.
constexpr size_t kBuffer = size_t(1) << 20;

JobOutcome folderFailure(const SpillPlace& place, const SpillError& error) {
  return JobOutcome::fileFailed(cannotWriteMessage(place.shownFolder, error.reason),
                                place.shownFolder, error.reason);
}

// The records of a spill file, for split's function.
class SpilledLines final : public SplitLines {
 public:
  explicit SpilledLines(SpillFile& file) : reader_(file, kBuffer) {}
  bool next(TextView& line, std::string& reason) override {
    if (reader_.text(line) == RecordReader::Status::Record) return true;
    // Any status other than a record ends the lines with a reason; a reader that stopped without
    // one gets the fixed message instead.
    reason = reader_.error().reason.empty() ? gbk("临时文件被截短") : reader_.error().reason;
    return false;
  }

 private:
  RecordReader reader_;
};

}  // namespace

std::unique_ptr<SplitStep> SplitStep::create(const SpillPlace& place, SpillError& error) {
  std::unique_ptr<SpillFile> file = SpillFile::create(place, error);
  // A spill file that cannot be made means no step; error carries the reason out.
  if (!file) return nullptr;
  return std::unique_ptr<SplitStep>(new SplitStep(place, std::move(file)));
}

SplitStep::SplitStep(const SpillPlace& place, std::unique_ptr<SpillFile> file)
    : place_(place), file_(std::move(file)), writer_(*file_, kBuffer) {}

std::optional<TextView> SplitStep::apply(TextView line) {
  // Write errors stick in the writer and surface only at flush in writeParts, so apply always
  // passes the line on.
  writer_.text(line);
  ++count_;
  return line;
}

JobOutcome SplitStep::writeParts(Job& job, const SplitSettings& settings) {
  SpillError error;
  // The buffered tail must reach the file before the rewind, or the last records would be missing
  // when read back.
  if (!writer_.flush()) return folderFailure(place_, writer_.error());
  if (!file_->rewind(error)) return folderFailure(place_, error);
  SpilledLines lines(*file_);
  // A split is refused before it gets this far when its lines are more than a list holds.
  return writeSplitParts(job, settings, int32_t(count_), lines);
}

JobOutcome MergeSpool::spillFailure() const { return folderFailure(place_, error_); }

bool MergeSpool::readFile(Job& job, TextView path, ReadOutcome& outcome, bool& spillFailed) {
  // A missing or unopenable file returns false with outcome as it came in and spillFailed unset.
  if (!platform::fileExists(path)) return false;
  platform::InputFile file;
  if (!file.open(path)) return false;
  // Told from the whole file, as merge reads a regular file whole; a pipe by its first block.
  EncodingChoice told = EncodingChoice::Auto;
  if (!platform::isStream(path) && !wholeFileEncoding(file, told, told, outcome.reason)) {
    outcome.kind = ReadOutcome::Kind::Failed;
    return false;
  }
  // The merged encoding follows the lines already held (total_) and the store's encoding, but its
  // choice is replaced by what the whole-file pass told.
  ReadEncoding encoding = mergedFileEncoding(total_, job.store.encoding);
  encoding.choice = told;
  std::unique_ptr<SpillFile> spill = SpillFile::create(place_, error_);
  if (!spill) {
    spillFailed = true;
    return false;
  }
  RecordWriter writer(*spill, kBuffer);
  Progress shown(job.store.progressPercent, double(file.size()));
  int64_t lines = total_;
  outcome = walkCountedLines(file, LineReader::kDefaultBlock, encoding,
                             [&](TextView line, double counted) {
                               // Lines beyond what a list holds: the file adds nothing.
                               if (lines == LineList::kMaxLines) return false;
                               ++lines;
                               writer.text(line);
                               shown.at(counted);
                               return true;
                             });
  // An unusable read drops the spill file along with its partial records, so the file adds
  // nothing.
  if (!outcome.usable()) return false;
  if (!writer.flush() || !spill->rewind(error_)) {
    // A failed rewind sets error_ itself; a failed flush leaves it empty, so the writer's error is
    // taken.
    if (error_.reason.empty()) error_ = writer.error();
    spillFailed = true;
    return false;
  }
  outcome.lines = int32_t(lines - total_);
  total_ = lines;
  files_.push_back(std::move(spill));
  return true;
}

std::optional<JobOutcome> MergeSpool::read(Job& job, const MergeSettings& settings, int64_t lines) {
  total_ = lines;
  const Encoding encodingBefore = job.store.encoding;
  const bool markBefore = job.store.byteOrderMark;
  for (const Text& path : settings.files) {
    job.store.setProgress(0);
    ReadOutcome outcome;
    bool spillFailed = false;
    // Decided before reading: while total_ is still 0, files that were left out keep the next file
    // first, and that file's encoding and mark become the store's.
    const bool first = total_ == 0;
    if (!readFile(job, path, outcome, spillFailed)) {
      // A spill failure or an unconvertible line fails the whole merge. The store's encoding and
      // mark are put back and every spill file already kept is dropped. Any other failure only
      // leaves this file out.
      if (spillFailed || outcome.kind == ReadOutcome::Kind::Unconvertible) {
        job.store.encoding = encodingBefore;
        job.store.byteOrderMark = markBefore;
        files_.clear();
        return spillFailed ? spillFailure() : readFailure(path, outcome);
      }
      report_.leftOut(path);
      continue;
    }
    if (first) {
      job.store.encoding = outcome.found.encoding;
      job.store.byteOrderMark = outcome.found.byteOrderMark;
    }
    report_.added(path, outcome);
    job.store.setProgress(100);
  }
  return std::nullopt;
}

bool MergeSpool::replay(const std::function<bool(TextView)>& pass,
                        std::optional<JobOutcome>& failure) {
  // Files are replayed in the order they were read, and each is released after its last record, so
  // the records cannot be replayed a second time.
  for (std::unique_ptr<SpillFile>& file : files_) {
    RecordReader reader(*file, kBuffer);
    TextView line;
    RecordReader::Status status;
    while ((status = reader.text(line)) == RecordReader::Status::Record) {
      // A false from pass stops the replay without setting failure.
      if (!pass(line)) return false;
    }
    if (status == RecordReader::Status::Failed) {
      error_ = reader.error();
      failure = spillFailure();
      return false;
    }
    file.reset();  // its disk goes back at once
  }
  return true;
}

}  // namespace quorvan::spill
