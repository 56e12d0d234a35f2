#include "ops/column_edit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/line_rewrite.h"

namespace quorvan {
namespace {

// The columns joined by the delimiter (as joinColumns joins them), written straight into the
// arena.
TextView storeJoined(std::span<const TextView> columns, TextView delimiter, TextArena& arena) {
  if (columns.empty()) return {};
  size_t size = delimiter.size() * (columns.size() - 1);
  for (TextView column : columns) size += column.size();
  if (size == 0) return {};
  char* const first = arena.claim(size);
  char* out = first;
  for (size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) out = std::copy(delimiter.begin(), delimiter.end(), out);
    out = std::copy(columns[k].begin(), columns[k].end(), out);
  }
  return TextView(first, size);
}

// Runs an edit from `makeEdit()` on the column list of every line (one edit per thread, so each
// keeps its own buffers); a line is joined again only when the edit reports that it changed the
// list.
// An edit makes a line longer by at most `growth` bytes (joining drops delimiters, never adds).
template <class MakeEdit>
JobOutcome editColumns(Job& job, TextView delimiter, size_t growth, MakeEdit makeEdit) {
  job.emptyListView();
  rewriteLinesInParallel(job.store, growth, [&] {
    return [delimiter, encoding = job.store.encoding, edit = makeEdit(),
            columns = std::vector<TextView>()](
               TextView line, TextArena& arena) mutable -> std::optional<TextView> {
      splitViewsInto(line, delimiter, columns, encoding);
      if (!edit(columns)) return std::nullopt;
      return storeJoined(columns, delimiter, arena);
    };
  });
  return JobOutcome::done();
}

int32_t columnNumber(Job& job, std::string_view box) { return integerInBox(job.host, box); }

}  // namespace

JobOutcome SwapColumns(Job& job) {
  const Text delimiter = dataText(job, kDelimiterBoxName);
  const int32_t a = columnNumber(job, kSwapFirstColumnBox);
  const int32_t b = columnNumber(job, kSwapSecondColumnBox);
  if (delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  if (a < 1 || b < 1) return JobOutcome::refusedSilently(badColumnMessage());
  if (a == b) return JobOutcome::refusedSilently(gbk("注意：两个列位置相同！"));
  const size_t needed = size_t(std::max(a, b));
  return editColumns(job, delimiter, 0, [&] {
    return [needed, a, b](std::vector<TextView>& columns) {
      if (columns.size() < needed) return false;
      std::swap(columns[size_t(a) - 1], columns[size_t(b) - 1]);
      return true;
    };
  });
}

JobOutcome DeleteColumn(Job& job) {
  const Text delimiter = dataText(job, kDelimiterBoxName);
  const int32_t a = columnNumber(job, kDeleteColumnBox);
  if (delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  if (a < 1) return JobOutcome::refusedSilently(badColumnMessage());
  return editColumns(job, delimiter, 0, [&] {
    return [a](std::vector<TextView>& columns) {
      // A line of one column keeps it: deleting would leave nothing of the record.
      if (columns.size() < size_t(a) || columns.size() == 1) return false;
      columns.erase(columns.begin() + (a - 1));
      return true;
    };
  });
}

JobOutcome AppendSuffix(Job& job) {
  const Text delimiter = dataText(job, kDelimiterBoxName);
  const int32_t a = columnNumber(job, kSuffixColumnBox);
  const Text suffix = dataText(job, kSuffixTextBox);
  if (delimiter.empty() || suffix.empty()) return JobOutcome::refused(noDelimiterOrSuffixMessage());
  if (a < 1) return JobOutcome::refusedSilently(badColumnMessage());
  return editColumns(job, delimiter, suffix.size(), [&] {
    return [a, &suffix, extended = Text()](std::vector<TextView>& columns) mutable {
      if (columns.size() < size_t(a)) return false;
      TextView& column = columns[size_t(a) - 1];
      extended.assign(column).append(suffix);
      column = extended;
      return true;
    };
  });
}

namespace {

using K = ControlKind;

constexpr ControlSpec kSwapControls[] = {
    {"标签2", K::Label, "列：", 88, 29, 31, 16},
    {kSwapFirstColumnBox, K::Edit, "", 120, 28, 64, 20, Input::Integer},
    {"标签3", K::Label, "列：", 192, 29, 31, 16},
    {kSwapSecondColumnBox, K::Edit, "", 221, 28, 64, 20, Input::Integer},
    {"标签4", K::Label, "记得填入分隔符", 344, 29, 423, 16},
};
constexpr Panel kSwapPanel{"分组框3", 1, kSwapControls};

constexpr ControlSpec kDeleteControls[] = {
    {"标签7", K::Label, "列：", 88, 29, 31, 16},
    {kDeleteColumnBox, K::Edit, "", 120, 28, 64, 20, Input::Integer},
    {"标签5", K::Label, "记得填入分隔符", 344, 29, 423, 16},
};
constexpr Panel kDeletePanel{"分组框4", 2, kDeleteControls};

constexpr ControlSpec kSuffixControls[] = {
    {"标签10", K::Label, "列：", 88, 29, 31, 16},
    {kSuffixColumnBox, K::Edit, "", 120, 28, 103, 21, Input::Integer},
    {"标签6", K::Label, "文本：", 240, 29, 79, 16},
    {kSuffixTextBox, K::Edit, "", 291, 29, 244, 21, Input::Text},
    {"标签11", K::Label, "记得填入分隔符", 760, 32, 95, 16},
};
constexpr Panel kSuffixPanel{"分组框6", 4, kSuffixControls};

constexpr CommandOption kSwapOptions[] = {
    {.name = "A",
     .caption = "列：",
     .values = {{{kSwapFirstColumnBox, ValueKind::Integer, "A"}}},
     .required = true},
    {.name = "B",
     .caption = "列：",
     .values = {{{kSwapSecondColumnBox, ValueKind::Integer, "B"}}},
     .required = true},
};

constexpr CommandOption kDeleteOptions[] = {
    {.name = "N",
     .caption = "列：",
     .values = {{{kDeleteColumnBox, ValueKind::Integer, "N"}}},
     .required = true},
};

constexpr CommandOption kSuffixOptions[] = {
    {.name = "--column",
     .caption = "列：",
     .values = {{{kSuffixColumnBox, ValueKind::Integer, "N"}}},
     .required = true},
    {.name = "TEXT",
     .caption = "文本：",
     .values = {{{kSuffixTextBox, ValueKind::Text, "TEXT"}}},
     .required = true},
};

}  // namespace

const OperationDescriptor kSwapColumnsOperation{
    .kind = OperationKind::SwapColumns,
    .radio = {"单选框3", "列交换位置", {133, 73, 93, 16}},
    .panel = &kSwapPanel,
    .command = "swap",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = SwapColumns},
    .options = kSwapOptions,
};

const OperationDescriptor kDeleteColumnOperation{
    .kind = OperationKind::DeleteColumn,
    .radio = {"单选框4", "指定列删除", {232, 24, 93, 16}},
    .panel = &kDeletePanel,
    .command = "delete-column",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = DeleteColumn},
    .options = kDeleteOptions,
};

const OperationDescriptor kAppendSuffixOperation{
    .kind = OperationKind::AppendSuffix,
    .radio = {"单选框2", "指定列添加后缀", {331, 24, 111, 16}},
    .panel = &kSuffixPanel,
    .command = "suffix",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = AppendSuffix},
    .options = kSuffixOptions,
};

}  // namespace quorvan
