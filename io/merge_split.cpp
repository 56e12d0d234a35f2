#include "io/merge_split.h"

#include <memory>
#include <new>
#include <vector>

#include "core/data_texts.h"
#include "core/file_list.h"
#include "core/job_frame.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/text_primitives.h"
#include "io/counted_reading.h"
#include "io/file_messages.h"
#include "platform/file_names.h"
#include "platform/files.h"

namespace quorvan {

TextView fileNameOf(TextView path) {
  // A path of the system's bytes: only "/" separates, whatever the bytes of a name are.
  if (platform::pathsAreSystemBytes()) return path.substr(path.rfind('/') + 1);
  // A colon counts only as a drive's ("C:name"); elsewhere it is part of the name.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  size_t start = drive ? 2 : 0;
  for (size_t pos = 0; pos < path.size();) {
    const size_t length = characterLength(path, pos, Encoding::Gbk);
    const char c = path[pos];
    if (length == 1 && (c == '\\' || c == '/')) start = pos + 1;
    pos += length;
  }
  return path.substr(start);
}

namespace {

// Reads one file into a list of its own and appends it to the working lines, so that a file
// that fails halfway adds nothing. Returns false when the file adds nothing because it cannot
// be read or its lines cannot be put into the working lines' encoding (outcome Unconvertible).
// Running out of memory is no unreadable file: it throws std::bad_alloc.
bool mergeOneFile(Job& job, TextView path, ReadOutcome& outcome) {
  if (!platform::fileExists(path)) return false;
  platform::InputFile file;
  if (!file.open(path)) return false;
  LineList fileLines;
  const bool first = job.store.workingLines.empty();
  outcome =
      readCountedLines(file, fileLines, job.store.progressPercent, kWholeFile,
                       mergedFileEncoding(job.store.workingLines.count(), job.store.encoding));
  file.close();
  if (outcome.kind == ReadOutcome::Kind::OutOfMemory) throw std::bad_alloc();
  if (!outcome.usable()) return false;
  LineList& lines = job.store.workingLines;
  if (int64_t(lines.count()) + fileLines.count() > LineList::kMaxLines) return false;
  lines.appendAll(fileLines);
  if (first) {
    job.store.encoding = outcome.found.encoding;
    job.store.byteOrderMark = outcome.found.byteOrderMark;
  }
  return true;
}

// Puts every line of the list into `to`; false (the list unchanged) when a line has no form
// there.
bool convertLines(LineList& lines, Encoding from, Encoding to) {
  LineList converted;
  for (int32_t i = 1; i <= lines.count(); ++i) {
    const std::optional<Text> line = convertText(lines.at(i), from, to);
    if (!line) return false;
    converted.append(*line);
  }
  lines = std::move(converted);
  return true;
}

// The lines merged into no lines brought their file's encoding, but the removed lines are
// still in the one before: every file written from the store must be in one encoding, so the
// removed lines follow, or, when one of them has no form there, the merged lines go back to
// the removed lines' encoding. False when neither can be done.
bool oneEncodingForBothLists(LineStore& store, Encoding before, bool markBefore) {
  if (store.encoding == before || store.removedLines.empty()) return true;
  if (convertLines(store.removedLines, before, store.encoding)) return true;
  if (!convertLines(store.workingLines, store.encoding, before)) return false;
  store.encoding = before;
  store.byteOrderMark = markBefore;
  return true;
}

}  // namespace

ReadEncoding mergedFileEncoding(int64_t lines, Encoding encoding) {
  ReadEncoding read{EncodingChoice::Auto, std::nullopt};
  if (lines > 0) read.into = encoding;
  return read;
}

void MergeReport::leftOut(TextView path) {
  unreadable_ += '\n';
  unreadable_.append(platform::pathInMessage(path));
}

void MergeReport::added(TextView path, const ReadOutcome& outcome) {
  if (outcome.kind != ReadOutcome::Kind::StoppedEarly) return;
  stoppedEarly_ += gbk("\n注意：文件 ") + platform::pathInMessage(path) + gbk(" 在第 ") +
                   numberToText(outcome.stopOffset + 1) +
                   gbk(" 字节处有结束符（NUL 或 SUB），其后的数据没有读取！");
}

JobOutcome MergeReport::closing(int64_t lines) const {
  Text message = gbk("导入完毕，现在总数：") + numberToText(lines) + gbk(" 行！");
  if (!unreadable_.empty()) message += gbk("\n以下文件无法读取：") + unreadable_;
  message += stoppedEarly_;
  const bool leftOut = !unreadable_.empty() || !stoppedEarly_.empty();
  JobOutcome closing =
      leftOut ? JobOutcome::warned(std::move(message)) : JobOutcome::done(std::move(message));
  // The files that could not be read, one per line: a file left out is a file error.
  if (!unreadable_.empty()) closing.path = unreadable_.substr(1);
  return closing;
}

MergeSettings readMergeSettings(JobHost& host) {
  MergeSettings settings;
  const Text listed = host.controlText(kMergeFilesBox);
  for (TextView path : filesInList(listed)) settings.files.emplace_back(path);
  return settings;
}

JobOutcome MergeFiles(Job& job) { return mergeFiles(job, readMergeSettings(job.host)); }

JobOutcome mergeFiles(Job& job, const MergeSettings& settings) {
  MergeReport report;
  // A merge is whole or nothing: when memory runs short, the files merged so far go again.
  const int32_t before = job.store.workingLines.count();
  struct TakeBackOnFailure {
    LineList& lines;
    int32_t count;
    bool armed = true;
    ~TakeBackOnFailure() {
      if (armed) lines.truncate(count);
    }
  } takeBack{job.store.workingLines, before};
  const Encoding encodingBefore = job.store.encoding;
  const bool markBefore = job.store.byteOrderMark;
  // Nothing merges: the lines and their encoding stay as they were.
  auto mergeNothing = [&] {
    job.store.encoding = encodingBefore;
    job.store.byteOrderMark = markBefore;
    takeBack.lines.truncate(before);
    takeBack.armed = false;
    job.store.setProgress(100);
    job.host.setItemCount(before);
  };
  for (const Text& path : settings.files) {
    setJobProgress(job, 0);
    ReadOutcome outcome;
    if (!mergeOneFile(job, path, outcome)) {
      if (outcome.kind == ReadOutcome::Kind::Unconvertible) {
        mergeNothing();
        return readFailure(path, outcome);
      }
      report.leftOut(path);
      continue;
    }
    report.added(path, outcome);
    job.store.setProgress(100);
  }
  if (!oneEncodingForBothLists(job.store, encodingBefore, markBefore)) {
    mergeNothing();
    return JobOutcome::refused(gbk("注意：合并的文件与被剔除的行无法用同一种编码写出，没有合并！"));
  }
  JobOutcome closing = report.closing(job.store.workingLines.count());
  // From here on nothing allocates: the merged lines stay.
  takeBack.armed = false;
  job.host.setControlText(kMergeFilesBox, TextView());
  return closing;
}

namespace {

// The name of part `number` (1-based) in the folder.
Text partPath(TextView folder, int32_t number, TextView importedName) {
  return platform::joinPath(folder, numberToText(number) + "_" + Text(importedName));
}

}  // namespace

Text splitPartPath(TextView folder, int32_t number, TextView importedPath) {
  return partPath(folder, number, fileNameOf(importedPath));
}

SplitSettings readSplitSettings(JobHost& host) {
  return {integerInBox(host, kSplitPartsBox), host.controlText(kSplitFolderBox)};
}

std::optional<JobOutcome> checkSplitSettings(const SplitSettings& settings, int32_t lineCount) {
  if (settings.parts <= 0) return JobOutcome::refusedSilently(gbk("注意：分割份数错误！"));
  if (settings.folder.empty()) return JobOutcome::refusedSilently(gbk("注意：没有写出目录！"));
  if (lineCount < settings.parts) return JobOutcome::refused(gbk("欲分割的数据不足！"));
  return std::nullopt;
}

namespace {

std::optional<JobOutcome> checkSplit(Job& job) {
  return checkSplitSettings(readSplitSettings(job.host), job.store.workingLines.count());
}

}  // namespace

JobOutcome SplitExport(Job& job) { return splitExport(job, readSplitSettings(job.host)); }

namespace {

class ListLines final : public SplitLines {
 public:
  explicit ListLines(const LineList& lines) : lines_(lines) {}
  bool next(TextView& line, std::string&) override {
    line = lines_.at(++at_);
    return true;
  }

 private:
  const LineList& lines_;
  int32_t at_ = 0;
};

}  // namespace

JobOutcome splitExport(Job& job, const SplitSettings& settings) {
  ListLines lines(job.store.workingLines);
  return writeSplitParts(job, settings, job.store.workingLines.count(), lines);
}

JobOutcome writeSplitParts(Job& job, const SplitSettings& settings, int32_t count,
                           SplitLines& lines) {
  const auto& [parts, folder] = settings;
  const int32_t n = count;

  const int32_t per = integerPart(double(n) / double(parts));
  const TextView importedName = fileNameOf(job.store.lastImportedPath);
  // Each part is finished (closed) before the next is opened, so any number of parts needs one
  // open file; the finished parts wait as temporary files until every part has succeeded.
  std::vector<std::unique_ptr<platform::AtomicFileWriter>> finished;
  Text failedPath;
  std::string reason;
  int32_t written = 0;
  Progress progress(job.store.progressPercent, n);
  bool outOfMemory = false;
  try {
    finished.reserve(size_t(parts));
    for (int32_t part = 1; part <= parts && failedPath.empty(); ++part) {
      auto writer = std::make_unique<platform::AtomicFileWriter>();
      const Text path = partPath(folder, part, importedName);
      const int32_t last = part == parts ? n : written + per;
      bool ok =
          writer->open(path) && (!job.store.byteOrderMark || writer->write(kUtf8ByteOrderMark));
      TextView line;
      bool lineRead = true;
      while (ok && written < last) {
        lineRead = lines.next(line, reason);
        ok = lineRead && writer->writeLine(line);
        ++written;
        progress.at(written);
      }
      ok = ok && writer->finish();
      if (!ok) {
        failedPath = path;
        if (lineRead) reason = writer->reason();
      } else {
        finished.push_back(std::move(writer));
      }
    }
    // All parts or none: a rename that fails puts back the files of the parts before it, and
    // no signal comes between the renames.
    platform::PublishingSection section;
    if (failedPath.empty()) job.host.filesTakeTheirPlace();
    for (int32_t part = 1; part <= parts && failedPath.empty(); ++part) {
      platform::AtomicFileWriter& writer = *finished[size_t(part) - 1];
      if (!writer.publishKeepingOld()) {
        failedPath = partPath(folder, part, importedName);
        reason = writer.reason();
        for (int32_t before = part - 1; before >= 1; --before)
          finished[size_t(before) - 1]->undoPublish();
      }
    }
  } catch (const std::bad_alloc&) {
    failedPath = partPath(folder, int32_t(finished.size()) + 1, importedName);
    reason = "out of memory";
    outOfMemory = true;
  }
  finished.clear();  // removes the temporary files of parts that were not published

  if (outOfMemory) return JobOutcome::outOfMemory(cannotWriteMessage(failedPath, reason));
  return failedPath.empty() ? JobOutcome::done(gbk("导出完毕！"))
                            : writeFailure(failedPath, reason);
}

namespace {

using K = ControlKind;

constexpr std::string_view kMergeBrowseButton = "按钮4";
constexpr std::string_view kSplitBrowseButton = "按钮8";

constexpr ControlSpec kMergeControls[] = {
    {"标签16", K::Label, "文件：", 80, 29, 79, 16},
    {kMergeFilesBox, K::Edit, "", 120, 28, 719, 21, Input::ReadOnly},
    {kMergeBrowseButton, K::Button, "打开", 841, 27, 107, 23, Input::Text, Browse::TextFiles,
     kMergeFilesBox},
};
constexpr Panel kMergePanel{"分组框8", 6, kMergeControls};

constexpr ControlSpec kSplitControls[] = {
    {"标签33", K::Label, "分割成：", 64, 29, 87, 16},
    {kSplitPartsBox, K::Edit, "", 120, 27, 127, 21, Input::Integer},
    {"标签34", K::Label, "份", 250, 28, 39, 16},
    {"标签37", K::Label, "写出到目录：", 336, 26, 79, 16},
    {kSplitFolderBox, K::Edit, "", 408, 24, 391, 21, Input::ReadOnly},
    {kSplitBrowseButton, K::Button, "打开", 800, 23, 79, 23, Input::Text, Browse::Folder,
     kSplitFolderBox},
    {"标签38", K::RedLabel, "注：若数量无法平均分配，总数除以份数余下的数据将存入最后一个文本", 296,
     48, 647, 16},
};
constexpr Panel kSplitPanel{"分组框18", 15, kSplitControls};

constexpr CommandOption kMergeOptions[] = {
    {.name = "--with",
     .caption = "文件：",
     .values = {{{kMergeFilesBox, ValueKind::Path, "FILE"}}},
     .repeatable = true},
};

constexpr CommandOption kSplitOptions[] = {
    {.name = "N",
     .caption = "分割成：",
     .values = {{{kSplitPartsBox, ValueKind::Integer, "N"}}},
     .required = true},
    {.name = "DIR",
     .caption = "写出到目录：",
     .values = {{{kSplitFolderBox, ValueKind::Folder, "DIR"}}},
     .required = true},
};

}  // namespace

const OperationDescriptor kMergeFilesOperation{
    .kind = OperationKind::MergeFiles,
    .radio = {"单选框5", "合并文件", {466, 48, 93, 16}},
    .panel = &kMergePanel,
    .command = "merge",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::ClearBeforeControls, .body = MergeFiles},
    .options = kMergeOptions,
    .settings = settingsReader<MergeSettings, readMergeSettings>(),
    // the handle array growing to take the merged lines
    .memory = {.handles = 1},
};

const OperationDescriptor kSplitExportOperation{
    .kind = OperationKind::SplitExport,
    .radio = {"单选框18", "分割导出", {728, 72, 111, 16}},
    .panel = &kSplitPanel,
    .command = "split",
    // The job only reads the lines, so the list view keeps its rows.
    .steps = {.frame = FrameKind::Job,
              .before = checkSplit,
              .list = ListOnOpen::Keep,
              .count = CountOnClose::RestoreIfEmptied,
              .body = SplitExport},
    .options = kSplitOptions,
    .settings = settingsReader<SplitSettings, readSplitSettings>(),
    .writesItsOwnFiles = true,
    .undo = StepKind::ChangesNothing,
};

}  // namespace quorvan
