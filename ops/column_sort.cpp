/*
 * Sorts the working lines by one delimited column, as text or as numbers, ascending or descending.
 * The descriptor's before step reads and checks the settings. The body then cuts every line's key
 * once into ColumnSortWork, with progress running from 0 to 50. Lists shorter than
 * kFastColumnSortFrom go through shellSort, whose requests columnSortCallback answers by moving
 * keys and line handles together. Longer lists get an order from the keys' ranks, and that order
 * is applied to the line handles alone.
 */
#include "ops/column_sort.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <utility>

#include "core/column_cut.h"
#include "core/columns.h"
#include "core/compare_text.h"
#include "core/data_texts.h"
#include "core/fast_sort.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/shell_order.h"

namespace quorvan {

// Without the equality test, two equal infinities would give a NaN difference, fail both
// comparisons below and come out as -1. Example with tolerance t: a = b + t/2 gives 0, and a = b +
// 2t gives 1.
int32_t compareNumbers(double a, double b) {
  if (a == b) return 0;  // also two equal infinities, whose difference is no number
  const double d = a - b;
  if (d > kNumberTolerance) return 1;
  if (std::fabs(d) <= kNumberTolerance) return 0;
  return -1;
}

int32_t columnSortCallback(ColumnSortWork& work, SortRequest request, int32_t index,
                           int32_t source) {
  SortState& sort = work.state.sort;
  ++sort.calls;
  work.state.store.setProgress(progressValue(double(sort.calls) / 30.0, sort.count, 50, 50));
  LineList& lines = work.state.store.workingLines;
  // The engine counts positions from 1, while at is the 0-based slot in the key vectors, so index
  // 1 is keys[0].
  const size_t at = size_t(index) - 1;
  switch (request) {
    // Both pivot requests are the same exchange, which moves a slot into the pivot and later moves
    // it back. Using a swap keeps keys and lines parallel in both directions.
    case SortRequest::SaveToPivot:
    case SortRequest::StorePivot:
      if (work.numeric) {
        std::swap(work.numberPivot, work.numberKeys[at]);
      } else {
        std::swap(work.textPivot, work.textKeys[at]);
      }
      lines.exchangeWith(index, work.linePivot);
      return 0;
    case SortRequest::MoveElement: {
      const size_t from = size_t(source) - 1;
      if (work.numeric) {
        std::swap(work.numberKeys[at], work.numberKeys[from]);
      } else {
        std::swap(work.textKeys[at], work.textKeys[from]);
      }
      lines.exchange(index, source);
      return 0;
    }
    case SortRequest::ComparePivot:
      // Only the keys are compared, pivot against slot; descending order is passed to shellSort
      // and is not handled here.
      return work.numeric ? compareNumbers(work.numberPivot, work.numberKeys[at])
                          : compareText(work.textPivot, work.textKeys[at]);
  }
  return 0;
}

namespace {

// Reads every line's key once, progress running 0 ... 50. False when memory runs short.
bool extractKeys(ColumnSortWork& work, TextView delimiter, int32_t column, Encoding encoding) {
  const LineList& lines = work.state.store.workingLines;
  const size_t n = size_t(lines.count());
  // The vector is sized before any key is read, so a bad_alloc returns false with the lines
  // untouched, and the caller reports the shortage.
  try {
    if (work.numeric) {
      work.numberKeys.resize(n);
    } else {
      work.textKeys.resize(n);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  Progress progress(work.state.store.progressPercent, double(n), 0, 50);
  // In text mode each key is a view into its line's bytes, which stay in place while the sort
  // moves only handles.
  cutColumn(lines.handles(), delimiter, column, encoding, progress,
            [&work, encoding](size_t i, TextView key, int) {
              if (work.numeric) {
                work.numberKeys[i] = toNumber(key, encoding);
              } else {
                work.textKeys[i] = key;
              }
            });
  return true;
}

// The engine's order found from the keys' ranks (core/shell_order.h). Progress runs from 50
// to 99.
void sortByRanks(ColumnSortWork& work, bool descending) {
  std::atomic<int32_t>& progress = work.state.store.progressPercent;
  const std::vector<uint32_t> order =
      work.numeric
          ? numberShellSortOrder(work.numberKeys, compareNumbers, descending, &progress, 50, 99)
          : textShellSortOrder(work.textKeys, descending, &progress, 50, 99);
  // Only the line handles are permuted. The keys keep their old positions, which does not matter
  // because the work ends once this returns.
  applyOrder(work.state.store.workingLines.handles(), order);
}

}  // namespace

ColumnSortSettings readColumnSortSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), integerInBox(host, kColumnSortColumnBox),
          host.isChecked(kColumnSortDescendingBox), host.isChecked(kColumnSortNumericBox),
          encoding};
}

std::optional<JobOutcome> checkColumnSortSettings(const ColumnSortSettings& s) {
  // The column counts from 1, so 0 and negatives are refused; a column past a line's end is not
  // judged here.
  if (s.delimiter.empty() || s.column < 1)
    return JobOutcome::refused(noDelimiterOrBadColumnMessage());
  return std::nullopt;
}

JobOutcome sortLinesByColumn(EngineState& state, const ColumnSortSettings& settings) {
  ColumnSortWork work(state, settings.numeric);
  const bool descending = settings.descending;
  if (!extractKeys(work, settings.delimiter, settings.column, settings.encoding))
    return JobOutcome::outOfMemory(gbk("注意：内存不足，无法排序！"));

  SortState& sort = state.sort;
  sort.count = state.store.workingLines.count();
  sort.calls = 0;
  // With kFastColumnSortFrom at 4096, a list of 4095 lines goes call by call through shellSort,
  // and a list of 4096 lines goes through the ranks.
  if (sort.count < kFastColumnSortFrom) {
    shellSort(
        sort.count,
        [&work](SortRequest request, int32_t index, int32_t source) {
          return columnSortCallback(work, request, index, source);
        },
        descending);
  } else {
    // toNumber reads digits only, never NaN, so every key has its place in the ranks.
    sortByRanks(work, descending);
  }
  return JobOutcome::done();
}

namespace {

// This runs as the descriptor's before step, ahead of the frame, so a refusal leaves the window
// unchanged.
std::optional<JobOutcome> checkColumnSort(Job& job) {
  return checkColumnSortSettings(readColumnSortSettings(job.host, job.store.encoding));
}

}  // namespace

JobOutcome SortByColumn(Job& job) {
  return sortLinesByColumn(job.state, readColumnSortSettings(job.host, job.store.encoding));
}

namespace {

constexpr ControlSpec kControls[] = {
    {"标签29", ControlKind::Label, "列：", 240, 28, 159, 16},
    {kColumnSortColumnBox, ControlKind::Edit, "", 296, 28, 175, 21, Input::Integer},
    {kColumnSortDescendingBox, ControlKind::CheckBox, "由大到小", 495, 27, 128, 24},
    {kColumnSortNumericBox, ControlKind::CheckBox, "该列是数值", 600, 27, 128, 24},
};
constexpr Panel kPanel{"分组框16", 14, kControls};

constexpr CommandOption kOptions[] = {
    {.name = "--column",
     .caption = "列：",
     .values = {{{kColumnSortColumnBox, ValueKind::Integer, "N"}}},
     .required = true},
    {.name = "--desc", .caption = "由大到小", .checkBox = kColumnSortDescendingBox},
    {.name = "--numeric", .caption = "该列是数值", .checkBox = kColumnSortNumericBox},
};

}  // namespace

// The check is wired as the before step and SortByColumn as the body; settingsReader ties the same
// read and check to the descriptor.
const OperationDescriptor kSortByColumnOperation{
    .kind = OperationKind::SortByColumn,
    .radio = {"单选框17", "列排序", {728, 48, 111, 16}},
    .panel = &kPanel,
    .command = "sort-column",
    .steps = {.frame = FrameKind::Job, .before = checkColumnSort, .body = SortByColumn},
    .options = kOptions,
    .settings =
        settingsReader<ColumnSortSettings, readColumnSortSettings, checkColumnSortSettings>(),
    .spills = true,
    // keys, ranks and line numbers
    .memory = {.bytes = 56},
};

}  // namespace quorvan
