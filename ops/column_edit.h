#pragma once
// Column rearrangement: "列交换位置", "指定列删除", "指定列添加后缀".
//
// Each job rewrites, in place, the lines that have the columns it needs, joining them again
// from their columns; every other line keeps its exact text. No line is removed.
#include <optional>
#include <vector>

#include "core/operation_descriptor.h"
#include "core/text.h"

namespace quorvan {

// Form names of the settings.
inline constexpr std::string_view kSwapFirstColumnBox = "编辑框2";
inline constexpr std::string_view kSwapSecondColumnBox = "编辑框3";
inline constexpr std::string_view kDeleteColumnBox = "编辑框5";
inline constexpr std::string_view kSuffixColumnBox = "编辑框8";
inline constexpr std::string_view kSuffixTextBox = "编辑框7";

// Each operation's settings, converted once: the texts in the lines' encoding, the column
// numbers as their boxes read them. Nothing is judged here; the check does that.
struct SwapSettings {
  Text delimiter;
  int32_t first = 0;
  int32_t second = 0;
  Encoding encoding = Encoding::Gbk;  // of the lines and the delimiter
};
struct DeleteColumnSettings {
  Text delimiter;
  int32_t column = 0;
  Encoding encoding = Encoding::Gbk;
};
struct SuffixSettings {
  Text delimiter;
  int32_t column = 0;
  Text suffix;
  Encoding encoding = Encoding::Gbk;
};

// The settings as the panels hold them.
SwapSettings readSwapSettings(JobHost& host, Encoding encoding);
DeleteColumnSettings readDeleteColumnSettings(JobHost& host, Encoding encoding);
SuffixSettings readSuffixSettings(JobHost& host, Encoding encoding);

// How a job with these settings is refused (nothing changes), or nothing when it may run:
// no delimiter (and, for the suffix, no text) is said; a column below 1, or two equal columns
// to swap, is refused without a word in the window.
std::optional<JobOutcome> checkSwapSettings(const SwapSettings& settings);
std::optional<JobOutcome> checkDeleteColumnSettings(const DeleteColumnSettings& settings);
std::optional<JobOutcome> checkSuffixSettings(const SuffixSettings& settings);

// The buffers one thread reuses from line to line.
struct ColumnEditScratch {
  std::vector<TextView> columns;
  Text extended;
};

// One line's change, for settings that passed their check: nothing when the line stays as it
// is (it lacks the column), else its new text, its columns joined again, written into `arena`.
std::optional<TextView> swapColumnsOfLine(const SwapSettings& settings, TextView line,
                                          ColumnEditScratch& scratch, TextArena& arena);
// A line of one column keeps it: deleting would leave nothing of the record.
std::optional<TextView> deleteColumnOfLine(const DeleteColumnSettings& settings, TextView line,
                                           ColumnEditScratch& scratch, TextArena& arena);
std::optional<TextView> appendSuffixOfLine(const SuffixSettings& settings, TextView line,
                                           ColumnEditScratch& scratch, TextArena& arena);

// The job bodies: the settings read and checked, then each line's change made in place.
JobOutcome SwapColumns(Job& job);
JobOutcome DeleteColumn(Job& job);
JobOutcome AppendSuffix(Job& job);

extern const OperationDescriptor kSwapColumnsOperation;
extern const OperationDescriptor kDeleteColumnOperation;
extern const OperationDescriptor kAppendSuffixOperation;

}  // namespace quorvan
