#pragma once
// Merge and split as steps of a stream (spill/line_stream.h). A merge adds its files' lines
// after every line that came to it; a split writes its parts once every line has passed it,
// since the size of a part follows from the count. Both keep lines in a spill file meanwhile,
// so memory stays bounded: a merged file is added whole or not at all, as merge adds it, and a
// split's lines are written into the parts by split's own function.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/job.h"
#include "io/merge_split.h"
#include "spill/line_stream.h"
#include "spill/spill_file.h"

namespace quorvan::spill {

// The lines that come to a split, passed on unchanged and kept until the parts are written.
class SplitStep final : public LineStep {
 public:
  // Nothing when the spill file cannot be made (`error` says why).
  static std::unique_ptr<SplitStep> create(const SpillPlace& place, SpillError& error);

  std::optional<TextView> apply(TextView line) override;
  int64_t count() const { return count_; }
  // The parts written from the lines kept, by the split's own function; its outcome.
  JobOutcome writeParts(Job& job, const SplitSettings& settings);

 private:
  SplitStep(const SpillPlace& place, std::unique_ptr<SpillFile> file);

  const SpillPlace& place_;
  std::unique_ptr<SpillFile> file_;
  RecordWriter writer_;
  int64_t count_ = 0;
};

// The files of one merge, read as merge reads them, each kept in a spill file.
class MergeSpool {
 public:
  explicit MergeSpool(const SpillPlace& place) : place_(place) {}

  // Reads the files after `lines` lines in the store's encoding, which a merge into no lines
  // changes to its first file's. Nothing, or how the merge fails (a line that the lines'
  // encoding cannot hold, the temporary folder): then nothing is added and the encoding is
  // back as it was.
  std::optional<JobOutcome> read(Job& job, const MergeSettings& settings, int64_t lines);
  // "导入完毕，现在总数：..." once read.
  JobOutcome closing() const { return report_.closing(total_); }
  // Passes the lines read, in order, to `pass`; false when it returns false or a spill file
  // cannot be read back (`failure` holds the outcome then).
  bool replay(const std::function<bool(TextView)>& pass, std::optional<JobOutcome>& failure);

 private:
  // One file's lines into a spill file; false when the file adds nothing (`outcome` says why,
  // unless the spill failed: then `spillFailed`).
  bool readFile(Job& job, TextView path, ReadOutcome& outcome, bool& spillFailed);
  JobOutcome spillFailure() const;

  const SpillPlace& place_;
  MergeReport report_;
  std::vector<std::unique_ptr<SpillFile>> files_;
  int64_t total_ = 0;
  SpillError error_;
};

}  // namespace quorvan::spill
