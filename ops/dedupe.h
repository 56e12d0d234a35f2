#pragma once
// Duplicate removal: "剔除重复" and "剔除重复(按列对比)".
#include <optional>

#include "core/operation_descriptor.h"

namespace quorvan {

// Keeps the first line of each text in workingLines and moves every later repeat, in order,
// to a new removedLines; ends with "剔除完成！重复数：" and the number removed. Empty lines
// are nobody's duplicate and stay where they are.
JobOutcome RemoveDuplicates(Job& job);

// The settings of the comparison by column, converted once: the delimiter in the lines'
// encoding, the column as its box reads it.
struct DedupeByColumnSettings {
  Text delimiter;
  int32_t column = 0;
  Encoding encoding = Encoding::Gbk;  // of the lines and the delimiter
};
DedupeByColumnSettings readDedupeByColumnSettings(JobHost& host, Encoding encoding);
// Without a delimiter or with a column below 1: "注意：没有分隔符或列位置错误！", nothing changes.
std::optional<JobOutcome> checkDedupeByColumnSettings(const DedupeByColumnSettings& settings);
// The same as RemoveDuplicates comparing one column, for settings that passed their check; a
// line whose column is empty or missing stays.
JobOutcome removeDuplicatesByColumn(Job& job, const DedupeByColumnSettings& settings);
// The job body: the settings read and checked, then the duplicates removed.
JobOutcome RemoveDuplicatesByColumn(Job& job);

// "剔除完成！重复数：" and the number removed: how both jobs end.
Text duplicatesRemovedMessage(int32_t removed);

// The form name of the "列：" box of "剔除重复(按列对比)".
inline constexpr std::string_view kDedupeColumnBoxName = "编辑框19";

extern const OperationDescriptor kRemoveDuplicatesOperation;
extern const OperationDescriptor kRemoveDuplicatesByColumnOperation;

}  // namespace quorvan
