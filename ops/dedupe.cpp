#include "ops/dedupe.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/column_cut.h"
#include "core/columns.h"
#include "core/data_texts.h"
#include "core/duplicate_table.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "ops/general_panel.h"

namespace quorvan {
namespace {

constexpr std::string_view kColumnBoxName = kDedupeColumnBoxName;

// Marked lines go to the returned list, in their old order, as shared handles; every other line
// (an empty examined text included, so no line is lost) stays in `lines`, closed up in place, so
// the job never holds a second full list of handles. Room for the removed list is made before
// `lines` changes: running out of memory leaves `lines` as it was. So is the closing message,
// `closing`: once the lines change, nothing is left to allocate.
template <class Progress>
LineList takeMarkedLines(LineList& lines, const std::vector<bool>& marks, JobOutcome& closing,
                         Progress progress) {
  LineList removed;
  const size_t marked = size_t(std::count(marks.begin(), marks.end(), true));
  closing = JobOutcome::done(duplicatesRemovedMessage(int32_t(marked)));
  lines.moveLinesTo(removed, marked, [&marks, progress](size_t index) {
    progress(int32_t(index) + 1);
    return bool(marks[index]);
  });
  return removed;
}

}  // namespace

Text duplicatesRemovedMessage(int32_t removed) {
  return gbk("剔除完成！重复数：") + numberToText(removed);
}

JobOutcome RemoveDuplicates(Job& job) {
  LineStore& store = job.store;
  LineList& lines = store.workingLines;
  const int32_t n = lines.count();
  // Memory runs short only before the working lines change, so the store is as it was.
  JobOutcome closing;
  {
    std::vector<bool> marks(size_t(n), false);
    markDuplicates(job.state.duplicates, lines.handles(), marks, store.progressPercent);
    Progress moving(store.progressPercent, n);
    LineList removed =
        takeMarkedLines(lines, marks, closing, [&moving](int32_t i) { moving.at(i); });
    store.setProgress(80);
    store.removedLines = std::move(removed);
  }
  return closing;
}

DedupeByColumnSettings readDedupeByColumnSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), integerInBox(host, kColumnBoxName),
          encoding};
}

std::optional<JobOutcome> checkDedupeByColumnSettings(const DedupeByColumnSettings& s) {
  if (s.column < 1 || s.delimiter.empty())
    return JobOutcome::refused(noDelimiterOrBadColumnMessage());
  return std::nullopt;
}

JobOutcome RemoveDuplicatesByColumn(Job& job) {
  const DedupeByColumnSettings settings = readDedupeByColumnSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkDedupeByColumnSettings(settings))
    return std::move(*refusal);
  return removeDuplicatesByColumn(job, settings);
}

JobOutcome removeDuplicatesByColumn(Job& job, const DedupeByColumnSettings& settings) {
  const auto& [delimiter, column, encoding] = settings;
  LineStore& store = job.store;
  LineList& lines = store.workingLines;
  const int32_t n = lines.count();
  const double total = n;
  JobOutcome closing;
  {
    // The keys look into the lines, which stay unchanged until the job puts its result in place.
    std::vector<TextView> keys(static_cast<size_t>(n));
    Progress cutting(store.progressPercent, total, 0, 50);
    cutColumn(lines.handles(), delimiter, column, encoding, cutting,
              [&keys](size_t i, TextView key, int) { keys[i] = key; });
    std::vector<bool> marks(size_t(n), false);
    markDuplicates(job.state.duplicates, keys, marks, store.progressPercent);
    std::vector<TextView>().swap(keys);
    Progress moving(store.progressPercent, total, 50, 50);
    LineList removed =
        takeMarkedLines(lines, marks, closing, [&moving](int32_t j) { moving.at(j); });
    store.setProgress(95);
    store.removedLines = std::move(removed);
  }
  return closing;
}

namespace {

constexpr ControlSpec kByColumnControls[] = {
    {"标签19", ControlKind::Label, "列：", 88, 29, 31, 16},
    {kColumnBoxName, ControlKind::Edit, "", 120, 28, 64, 20, Input::Integer},
    {"标签17", ControlKind::Label, "记得填入分隔符", 344, 29, 423, 16},
};
constexpr Panel kByColumnPanel{"分组框10", 8, kByColumnControls};

constexpr CommandOption kByColumnOptions[] = {
    {.name = "--column",
     .caption = "列：",
     .values = {{{kColumnBoxName, ValueKind::Integer, "N"}}},
     .required = true},
};

}  // namespace

const OperationDescriptor kRemoveDuplicatesOperation{
    .kind = OperationKind::RemoveDuplicates,
    .radio = {"单选框1", "剔除重复", {133, 25, 128, 16}},
    .panel = &kGeneralPanel,
    .command = "dedupe",
    .steps = {.frame = FrameKind::Job, .body = RemoveDuplicates},
    .undo = StepKind::Removes,
    .spills = true,
    // the duplicate table's entries
    .memory = {.bytes = 12},
};

const OperationDescriptor kRemoveDuplicatesByColumnOperation{
    .kind = OperationKind::RemoveDuplicatesByColumn,
    .radio = {"单选框11", "剔除重复(按列对比)", {331, 73, 135, 16}},
    .panel = &kByColumnPanel,
    .command = "dedupe",
    .steps = {.frame = FrameKind::Job, .body = RemoveDuplicatesByColumn},
    .options = kByColumnOptions,
    .settings = settingsReader<DedupeByColumnSettings, readDedupeByColumnSettings,
                               checkDedupeByColumnSettings>(),
    .undo = StepKind::Removes,
    .spills = true,
    // the keys and their table
    .memory = {.bytes = 24},
};

}  // namespace quorvan
