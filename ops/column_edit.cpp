/*
 * Swaps two columns, deletes one column, or appends a suffix to one column, on every working line.
 * Each job reads its settings from the panel boxes in the store's encoding and checks them.
 * `changeEveryLine` then rewrites the lines in parallel: each line is split at the delimiter,
 * edited in a per-closure scratch, and joined straight into the arena. A line without enough
 * columns gives `std::nullopt`. The panels, command options and descriptors below tie the three
 * jobs to the window and the command line.
 */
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
  // The size is summed first so the arena is claimed once, and nothing is claimed when the join
  // would be empty. Example: "a" and "bc" with "," give 1 + 1 + 2 = 4 bytes, "a,bc".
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

// Runs `changeOf` (one of the ...OfLine functions) over every line, the two halves of a long
// list at once, each thread with its own scratch.
// A change makes a line longer by at most `growth` bytes (joining drops delimiters, never adds).
template <class Settings, class ChangeOf>
JobOutcome changeEveryLine(Job& job, const Settings& settings, size_t growth, ChangeOf changeOf) {
  job.emptyListView();
  // The factory's closures each carry their own init-captured scratch and a copy of `changeOf`.
  // `mutable` is needed because the scratch vectors change. `settings` is captured by reference
  // and lives in the calling job function throughout.
  rewriteLinesInParallel(job.store, growth, [&] {
    return [&settings, changeOf, scratch = ColumnEditScratch()](
               TextView line, TextArena& arena) mutable -> std::optional<TextView> {
      return changeOf(settings, line, scratch, arena);
    };
  });
  return JobOutcome::done();
}

}  // namespace

// The delimiter is read in the store's encoding, so its bytes match those of the lines it splits.
SwapSettings readSwapSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), integerInBox(host, kSwapFirstColumnBox),
          integerInBox(host, kSwapSecondColumnBox), encoding};
}

DeleteColumnSettings readDeleteColumnSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), integerInBox(host, kDeleteColumnBox),
          encoding};
}

SuffixSettings readSuffixSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), integerInBox(host, kSuffixColumnBox),
          dataText(host, kSuffixTextBox, encoding), encoding};
}

// Column numbers below 1, and two equal columns that would change nothing, are refused silently. A
// missing delimiter is refused with a message.
std::optional<JobOutcome> checkSwapSettings(const SwapSettings& s) {
  if (s.delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  if (s.first < 1 || s.second < 1) return JobOutcome::refusedSilently(badColumnMessage());
  if (s.first == s.second) return JobOutcome::refusedSilently(gbk("注意：两个列位置相同！"));
  return std::nullopt;
}

std::optional<JobOutcome> checkDeleteColumnSettings(const DeleteColumnSettings& s) {
  if (s.delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  if (s.column < 1) return JobOutcome::refusedSilently(badColumnMessage());
  return std::nullopt;
}

// A suffix job needs both a delimiter and a non-empty suffix.
std::optional<JobOutcome> checkSuffixSettings(const SuffixSettings& s) {
  if (s.delimiter.empty() || s.suffix.empty())
    return JobOutcome::refused(noDelimiterOrSuffixMessage());
  if (s.column < 1) return JobOutcome::refusedSilently(badColumnMessage());
  return std::nullopt;
}

// Both columns must exist. Example: "a,b,c" with columns 1 and 3 gives "c,b,a". "a,b" with column
// 3 gives `std::nullopt`. The bytes are only reordered, hence growth 0.
std::optional<TextView> swapColumnsOfLine(const SwapSettings& s, TextView line,
                                          ColumnEditScratch& scratch, TextArena& arena) {
  std::vector<TextView>& columns = scratch.columns;
  splitViewsInto(line, s.delimiter, columns, s.encoding);
  if (columns.size() < size_t(std::max(s.first, s.second))) return std::nullopt;
  std::swap(columns[size_t(s.first) - 1], columns[size_t(s.second) - 1]);
  return storeJoined(columns, s.delimiter, arena);
}

// A one-column line gives `std::nullopt` rather than an empty line. Example: "a,b,c" without
// column 2 is "a,c".
std::optional<TextView> deleteColumnOfLine(const DeleteColumnSettings& s, TextView line,
                                           ColumnEditScratch& scratch, TextArena& arena) {
  std::vector<TextView>& columns = scratch.columns;
  splitViewsInto(line, s.delimiter, columns, s.encoding);
  if (columns.size() < size_t(s.column) || columns.size() == 1) return std::nullopt;
  columns.erase(columns.begin() + (s.column - 1));
  return storeJoined(columns, s.delimiter, arena);
}

// The column view points into the line, so the longer text is built in `scratch.extended`. The
// view then points there until `storeJoined` copies it. Example: "a,b", column 2, suffix "x" gives
// "a,bx", exactly the suffix's size longer.
std::optional<TextView> appendSuffixOfLine(const SuffixSettings& s, TextView line,
                                           ColumnEditScratch& scratch, TextArena& arena) {
  std::vector<TextView>& columns = scratch.columns;
  splitViewsInto(line, s.delimiter, columns, s.encoding);
  if (columns.size() < size_t(s.column)) return std::nullopt;
  TextView& column = columns[size_t(s.column) - 1];
  scratch.extended.assign(column).append(s.suffix);
  column = scratch.extended;
  return storeJoined(columns, s.delimiter, arena);
}

// The change of one line is called directly (a lambda of its own type), so that it inlines.
JobOutcome SwapColumns(Job& job) {
  // The settings are checked before `changeEveryLine`, so a refused job empties no list view and
  // rewrites nothing.
  const SwapSettings settings = readSwapSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkSwapSettings(settings)) return std::move(*refusal);
  return changeEveryLine(job, settings, 0, [](auto&... a) { return swapColumnsOfLine(a...); });
}

JobOutcome DeleteColumn(Job& job) {
  const DeleteColumnSettings settings = readDeleteColumnSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkDeleteColumnSettings(settings))
    return std::move(*refusal);
  return changeEveryLine(job, settings, 0, [](auto&... a) { return deleteColumnOfLine(a...); });
}

JobOutcome AppendSuffix(Job& job) {
  const SuffixSettings settings = readSuffixSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkSuffixSettings(settings)) return std::move(*refusal);
  // Each line grows by exactly the suffix's bytes, which is the growth passed here.
  return changeEveryLine(job, settings, settings.suffix.size(),
                         [](auto&... a) { return appendSuffixOfLine(a...); });
}

namespace {

using K = ControlKind;

// Both integer boxes are the ones `readSwapSettings` reads.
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

// Both options are required. Each fills the same box the panel uses, so the command line and the
// window feed one reader.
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

// The column and the text fill the boxes `readSuffixSettings` reads.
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

// Each descriptor pairs its job body with a settings reader built from the same read and check
// functions that body calls.
const OperationDescriptor kSwapColumnsOperation{
    .kind = OperationKind::SwapColumns,
    .radio = {"单选框3", "列交换位置", {133, 73, 93, 16}},
    .panel = &kSwapPanel,
    .command = "swap",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = SwapColumns},
    .options = kSwapOptions,
    .settings = settingsReader<SwapSettings, readSwapSettings, checkSwapSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    .memory = {.handles = 1, .newTexts = true},
};

const OperationDescriptor kDeleteColumnOperation{
    .kind = OperationKind::DeleteColumn,
    .radio = {"单选框4", "指定列删除", {232, 24, 93, 16}},
    .panel = &kDeletePanel,
    .command = "delete-column",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = DeleteColumn},
    .options = kDeleteOptions,
    .settings =
        settingsReader<DeleteColumnSettings, readDeleteColumnSettings, checkDeleteColumnSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    .memory = {.handles = 1, .newTexts = true},
};

const OperationDescriptor kAppendSuffixOperation{
    .kind = OperationKind::AppendSuffix,
    .radio = {"单选框2", "指定列添加后缀", {331, 24, 111, 16}},
    .panel = &kSuffixPanel,
    .command = "suffix",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = AppendSuffix},
    .options = kSuffixOptions,
    .settings = settingsReader<SuffixSettings, readSuffixSettings, checkSuffixSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    .memory = {.handles = 1, .newTexts = true},
};

}  // namespace quorvan
