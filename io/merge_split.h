#pragma once
// Merge files and split export: "合并文件", "分割导出".
#include <optional>
#include <string_view>
#include <vector>

#include "core/operation_descriptor.h"
#include "io/counted_reading.h"

namespace quorvan {

// Form names of the two panels.
inline constexpr std::string_view kMergeFilesBox = "编辑框11";
inline constexpr std::string_view kSplitPartsBox = "编辑框34";
inline constexpr std::string_view kSplitFolderBox = "编辑框36";

// The part of the path after its last backslash, slash or drive colon (a letter and ":" at the
// very start; any other colon is part of the name), walking along characters, so the second
// byte of a double-byte character never counts as a backslash; the whole path when it has
// none.
TextView fileNameOf(TextView path);

// The path of split part `number` (1-based) in the folder, for the file imported from
// `importedPath`.
Text splitPartPath(TextView folder, int32_t number, TextView importedPath);

// The files to merge, in order (GBK paths), as the panel lists them ("|" between paths).
struct MergeSettings {
  std::vector<Text> files;
};
MergeSettings readMergeSettings(JobHost& host);

// How a file merged into `lines` lines in `encoding` is read: into no lines it brings its own
// encoding, otherwise it joins theirs.
ReadEncoding mergedFileEncoding(int64_t lines, Encoding encoding);

// What a merge says at its end, gathered file by file.
class MergeReport {
 public:
  // A file that added nothing: it is gone, or cannot be read, or holds more lines than fit.
  void leftOut(TextView path);
  // A file whose lines were added, read as `outcome` says (a NUL or SUB may have cut it short).
  void added(TextView path, const ReadOutcome& outcome);
  // "导入完毕，现在总数：" with the `lines` now held, and the files left out or cut short.
  JobOutcome closing(int64_t lines) const;

 private:
  Text unreadable_;
  Text stoppedEarly_;
};

// Appends the non-empty lines of every file, in order, and empties the panel's list of files.
// A file that cannot be read adds nothing and is named in the closing message.
JobOutcome mergeFiles(Job& job, const MergeSettings& settings);
// The job body: the settings read, then the files merged.
JobOutcome MergeFiles(Job& job);

// The number of parts ("分割成：") and the folder they go into (GBK).
struct SplitSettings {
  int32_t parts = 0;
  Text folder;
};
SplitSettings readSplitSettings(JobHost& host);

// Before the frame opens, for `lineCount` lines: no parts or no folder ends silently, fewer
// lines than parts says "欲分割的数据不足！". A folder that is gone is reported when its first
// part cannot be created, like any folder that cannot take the parts.
std::optional<JobOutcome> checkSplitSettings(const SplitSettings& settings, int32_t lineCount);

// The lines a split writes, in order.
class SplitLines {
 public:
  virtual ~SplitLines() = default;
  // The next line (good until the next call); false when it cannot be had, `reason` says why.
  virtual bool next(TextView& line, std::string& reason) = 0;
};

// Writes `count` lines into the parts in the folder, named part number, "_" and the last
// imported file's name; the last part also takes the lines left over. The parts appear only
// when all of them were written; otherwise no file of those names changes.
JobOutcome writeSplitParts(Job& job, const SplitSettings& settings, int32_t count,
                           SplitLines& lines);
// The same with the working lines.
JobOutcome splitExport(Job& job, const SplitSettings& settings);
// The job body: the settings read, then the parts written (the check runs before the frame).
JobOutcome SplitExport(Job& job);

extern const OperationDescriptor kMergeFilesOperation;
extern const OperationDescriptor kSplitExportOperation;

}  // namespace quorvan
