#include "ops/subtract_file.h"

#include <memory>
#include <new>
#include <span>
#include <vector>

#include "core/column_cut.h"
#include "core/columns.h"
#include "core/compare_text.h"
#include "core/data_texts.h"
#include "core/fast_sort.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/shell_order.h"
#include "io/file_messages.h"
#include "ops/line_removal.h"
#include "ops/sort_lines.h"
#include "platform/files.h"

namespace quorvan {
namespace {

constexpr std::string_view kWholeLinePathBox = kSubtractPathBox;
constexpr std::string_view kByColumnPathBox = kSubtractByColumnPathBox;
constexpr std::string_view kSourceColumnBox = kSubtractSourceColumnBox;
constexpr std::string_view kCompareColumnBox = kSubtractCompareColumnBox;

// Reading the file takes this much of the progress scale.
constexpr int32_t kWholeLineReadScale = 30;
constexpr int32_t kByColumnReadScale = 20;

// Sorts the lines by their keys, carrying each line with its key. Lines with equal keys come
// out in the order that the engine gives them (core/shell_order.h).
void sortByKeys(LineList& keys, LineList& lines) {
  const std::vector<uint32_t> order = textShellSortOrder(keys.handles(), false);
  applyOrder(keys.handles(), order);
  applyOrder(lines.handles(), order);
}

// The merge walk over two ascending lists: line i of `lines` is removed when keys[i] equals
// an entry. The cursor only moves forward and never past an equal entry, so equal keys that
// follow meet it again.
void splitByEntries(const LineList& lines, const LineList& keys, const LineList& entries,
                    LineList& kept, LineList& removed, std::atomic<int32_t>& progress, double part,
                    double offset) {
  const int32_t n = lines.count();
  const int32_t m = entries.count();
  int32_t c = 1;
  Progress steps(progress, n, offset, part);
  TextView previous;
  bool found = false;
  // Sorted, neighbouring keys and entries lie anywhere in memory: their bytes are fetched this
  // many ahead, or every comparison would wait on one.
  constexpr int32_t kAhead = 16;
  const std::span<const LineHandle> keyHandles = keys.handles();
  const std::span<const LineHandle> entryHandles = entries.handles();
  for (int32_t i = 1; i <= n; ++i) {
    steps.at(i);
    if (i + kAhead <= n) __builtin_prefetch(keyHandles[size_t(i + kAhead - 1)].address());
    if (c + kAhead <= m) __builtin_prefetch(entryHandles[size_t(c + kAhead - 1)].address());
    TextView key = keys.at(i);
    // Sorted keys come in runs of equals, which one comparison settles for the whole run.
    if (i == 1 || !sameText(key, previous)) {
      while (c <= m && compareText(entries.at(c), key) < 0) ++c;
      found = c <= m && compareText(entries.at(c), key) == 0;
      previous = key;
    }
    (found ? removed : kept).appendFrom(lines, i);
  }
}

// Ends a job whose comparison file could not be read: nothing changes.
JobOutcome refuseUnreadable(Job& job, TextView path, const ReadOutcome& outcome) {
  job.state.compareList.clear();
  job.state.sourceKeys.clear();
  return readFailure(path, outcome);
}

JobOutcome finish(Job& job, LineList& kept, LineList& removed, const ReadOutcome& outcome) {
  job.store.setProgress(95);
  // The lines are sorted already: past that point the result goes into place even when
  // memory runs short; only the closing word is then lost.
  Text message;
  try {
    message = removalMessage(removed.count()) + stoppedEarlyNote(outcome);
  } catch (const std::bad_alloc&) {
  }
  JobOutcome closing = outcome.kind == ReadOutcome::Kind::StoppedEarly
                           ? JobOutcome::warned(std::move(message))
                           : JobOutcome::done(std::move(message));
  // From here on nothing allocates: the result takes the place of the lines whole.
  job.store.workingLines = std::move(kept);
  job.store.removedLines = std::move(removed);
  job.state.compareList.clear();
  job.state.sourceKeys.clear();
  return closing;
}

// Every line's value in `column`, as `keys`, progress running 20 ... 40. The values are views
// into the lines' own bytes, which `keys` holds as well, found in two halves at once.
void cutKeys(const LineList& lines, TextView delimiter, int32_t column, Encoding encoding,
             LineList& keys, std::atomic<int32_t>& progress) {
  const size_t n = size_t(lines.count());
  keys.clear();
  keys.shareStorageOf(lines);
  std::vector<LineHandle> cut(n);
  // Values too long for a handle of their own keep their record here.
  std::shared_ptr<TextArena> records[2] = {std::make_shared<TextArena>(),
                                           std::make_shared<TextArena>()};
  Progress cutting(progress, double(n), 20, 20);
  cutColumn(lines.handles(), delimiter, column, encoding, cutting,
            [&](size_t i, TextView key, int half) { cut[i] = records[half]->handleFor(key); });
  keys.adoptArena(records[0]);
  keys.adoptArena(records[1]);
  keys.takeHandles(std::move(cut));
}

}  // namespace

ReadOutcome readCompareFile(TextView path, LineList& entries, TextView delimiter, int32_t column,
                            Encoding encoding, int32_t scale, std::atomic<int32_t>& progress,
                            size_t blockSize) {
  ReadOutcome outcome;
  entries.clear();
  platform::InputFile file;
  if (!file.open(path)) {
    outcome.kind = ReadOutcome::Kind::Failed;
    outcome.reason = file.reason();
    return outcome;
  }
  const double length = double(file.size());
  int32_t stored = 0;
  Progress steps(progress, length, 0, scale);
  const ReadEncoding reading{EncodingChoice::Auto, encoding};
  outcome = walkCountedLines(file, blockSize, reading, [&](TextView line, double counted) {
    TextView entry = column > 0 ? columnValue(line, delimiter, column, encoding) : line;
    // A line without the comparison column takes no part, and moves no progress.
    if (entry.empty()) return true;
    if (entries.count() == LineList::kMaxLines) return false;
    entries.append(entry);
    ++stored;
    steps.at(counted);
    return true;
  });
  outcome.lines = stored;
  entries.shrinkToFit();
  return outcome;
}

SubtractSettings readSubtractSettings(JobHost& host, Encoding encoding) {
  return {host.controlText(kWholeLinePathBox), 0, 0, Text(), encoding};
}

SubtractSettings readSubtractByColumnSettings(JobHost& host, Encoding encoding) {
  return {host.controlText(kByColumnPathBox), integerInBox(host, kSourceColumnBox),
          integerInBox(host, kCompareColumnBox), dataText(host, kDelimiterBoxName, encoding),
          encoding};
}

std::optional<JobOutcome> checkSubtractSettings(const SubtractSettings& s) {
  // No file chosen (or gone): nothing to compare with.
  if (!platform::fileExists(s.comparePath))
    return JobOutcome::refusedSilently(gbk("注意：没有对比文件！"));
  return std::nullopt;
}

std::optional<JobOutcome> checkSubtractByColumnSettings(const SubtractSettings& s) {
  if (!platform::fileExists(s.comparePath) || s.sourceColumn < 1 || s.compareColumn < 1 ||
      s.delimiter.empty())
    return JobOutcome::refused(noDelimiterOrBadColumnMessage());
  return std::nullopt;
}

JobOutcome subtractWholeLines(Job& job, const SubtractSettings& settings) {
  const Text& path = settings.comparePath;
  job.emptyListView();
  LineList& entries = job.state.compareList;
  const ReadOutcome outcome = readCompareFile(path, entries, {}, 0, settings.encoding,
                                              kWholeLineReadScale, job.store.progressPercent);
  if (!outcome.usable()) return refuseUnreadable(job, path, outcome);

  LineList& lines = job.store.workingLines;
  // Everything the job needs is had before the lines are sorted, so that memory running short
  // leaves them as they were. Whole lines: equal lines are identical bytes, so any correct sort
  // gives the same result.
  sortTexts(entries.handles(), false, job.store.progressPercent, 30, 35);
  LineList kept;
  LineList removed;
  kept.makeRoomToTakeFrom(lines);
  removed.makeRoomToTakeFrom(lines);
  sortTexts(lines.handles(), false, job.store.progressPercent, 35, 40);
  // The whole line is its own key.
  splitByEntries(lines, lines, entries, kept, removed, job.store.progressPercent, 60, 40);
  return finish(job, kept, removed, outcome);
}

JobOutcome subtractByColumn(Job& job, const SubtractSettings& settings) {
  const auto& [path, sourceColumn, compareColumn, delimiter, encoding] = settings;
  job.emptyListView();
  LineList& entries = job.state.compareList;
  const ReadOutcome outcome = readCompareFile(path, entries, delimiter, compareColumn, encoding,
                                              kByColumnReadScale, job.store.progressPercent);
  if (!outcome.usable()) return refuseUnreadable(job, path, outcome);

  LineList& lines = job.store.workingLines;
  LineList& keys = job.state.sourceKeys;
  cutKeys(lines, delimiter, sourceColumn, encoding, keys, job.store.progressPercent);
  // The file's column values are only looked up, never shown: their order among equals is moot.
  sortTexts(entries.handles(), false, job.store.progressPercent, 40, 45);
  // Everything the job needs is had before the lines are sorted (see SubtractFile).
  LineList kept;
  LineList removed;
  kept.makeRoomToTakeFrom(lines);
  removed.makeRoomToTakeFrom(lines);
  sortByKeys(keys, lines);
  job.store.setProgress(50);

  splitByEntries(lines, keys, entries, kept, removed, job.store.progressPercent, 50, 50);
  return finish(job, kept, removed, outcome);
}

JobOutcome SubtractFile(Job& job) {
  const SubtractSettings settings = readSubtractSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkSubtractSettings(settings))
    return std::move(*refusal);
  return subtractWholeLines(job, settings);
}

JobOutcome SubtractFileByColumn(Job& job) {
  const SubtractSettings settings = readSubtractByColumnSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkSubtractByColumnSettings(settings))
    return std::move(*refusal);
  return subtractByColumn(job, settings);
}

namespace {

using K = ControlKind;

constexpr std::string_view kWholeLineBrowseButton = "按钮6";
constexpr std::string_view kByColumnBrowseButton = "按钮7";

constexpr ControlSpec kWholeLineControls[] = {
    {"标签24", K::Label, "文件：", 40, 26, 79, 16},
    {kWholeLinePathBox, K::Edit, "", 80, 25, 559, 21, Input::ReadOnly},
    {kWholeLineBrowseButton, K::Button, "打开", 640, 24, 107, 23, Input::Text, Browse::TextFile,
     kWholeLinePathBox},
    {"标签23", K::RedLabel, "注：该操作会对数据重新排序", 776, 27, 199, 16},
};
constexpr Panel kWholeLinePanel{"分组框12", 10, kWholeLineControls};

constexpr ControlSpec kByColumnControls[] = {
    {"标签25", K::Label, "文件：", 24, 26, 79, 16},
    {kByColumnPathBox, K::Edit, "", 64, 25, 391, 21, Input::ReadOnly},
    {kByColumnBrowseButton, K::Button, "打开", 456, 24, 79, 23, Input::Text, Browse::TextFile,
     kByColumnPathBox},
    {"标签27", K::Label, "源文本列(已经导入的文本)：", 544, 28, 159, 16},
    {kSourceColumnBox, K::Edit, "", 696, 28, 64, 20, Input::Integer},
    {"标签28", K::Label, "剔除文本列：", 768, 29, 159, 16},
    {kCompareColumnBox, K::Edit, "", 848, 28, 64, 20, Input::Integer},
    {"标签26", K::RedLabel, "注：该操作会对数据重新排序", 936, 27, 167, 16},
};
constexpr Panel kByColumnPanel{"分组框13", 11, kByColumnControls};

constexpr CommandOption kWholeLineOptions[] = {
    {.name = "FILE",
     .caption = "文件：",
     .values = {{{kWholeLinePathBox, ValueKind::Path, "FILE"}}},
     .required = true},
};

constexpr CommandOption kByColumnOptions[] = {
    {.name = "FILE",
     .caption = "文件：",
     .values = {{{kByColumnPathBox, ValueKind::Path, "FILE"}}},
     .required = true},
    {.name = "--column",
     .caption = "源文本列(已经导入的文本)：",
     .values = {{{kSourceColumnBox, ValueKind::Integer, "N"}}},
     .required = true},
    {.name = "--file-column",
     .caption = "剔除文本列：",
     .values = {{{kCompareColumnBox, ValueKind::Integer, "M"}}},
     .required = true},
};

}  // namespace

const OperationDescriptor kSubtractFileOperation{
    .kind = OperationKind::SubtractFile,
    .radio = {"单选框13", "文本对比剔除", {568, 24, 111, 16}},
    .panel = &kWholeLinePanel,
    .command = "subtract",
    .steps = {.frame = FrameKind::Job,
              .list = ListOnOpen::Keep,
              .count = CountOnClose::RestoreIfEmptied,
              .body = SubtractFile},
    .options = kWholeLineOptions,
    .settings = settingsReader<SubtractSettings, readSubtractSettings, checkSubtractSettings>(),
    .undo = StepKind::Removes,
    .spills = true,
    .memory = {.bytes = 16},
};

const OperationDescriptor kSubtractFileByColumnOperation{
    .kind = OperationKind::SubtractFileByColumn,
    .radio = {"单选框14", "文本对比剔除(按列对比)", {568, 48, 151, 16}},
    .panel = &kByColumnPanel,
    .command = "subtract",
    .steps = {.frame = FrameKind::Job,
              .list = ListOnOpen::Keep,
              .count = CountOnClose::RestoreIfEmptied,
              .body = SubtractFileByColumn},
    .options = kByColumnOptions,
    .settings = settingsReader<SubtractSettings, readSubtractByColumnSettings,
                               checkSubtractByColumnSettings>(),
    .undo = StepKind::Removes,
    .spills = true,
    // keys, ranks and line numbers
    .memory = {.bytes = 56},
};

}  // namespace quorvan
