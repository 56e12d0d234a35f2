#pragma once
// Duplicate removal: "剔除重复" and "剔除重复(按列对比)".
#include "core/operation_descriptor.h"

namespace quorvan {

// Keeps the first line of each text in workingLines and moves every later repeat, in order,
// to a new removedLines; ends with "剔除完成！重复数：" and the number removed. Empty lines
// are nobody's duplicate and stay where they are.
JobOutcome RemoveDuplicates(Job& job);
// The same, comparing one column ("编辑框19", cut by the delimiter "编辑框1"); a line whose
// column is empty or missing stays. Without a delimiter or with a column below 1 it changes
// nothing and says "注意：没有分隔符或列位置错误！".
JobOutcome RemoveDuplicatesByColumn(Job& job);

// "剔除完成！重复数：" and the number removed: how both jobs end.
Text duplicatesRemovedMessage(int32_t removed);

// The form name of the "列：" box of "剔除重复(按列对比)".
inline constexpr std::string_view kDedupeColumnBoxName = "编辑框19";

extern const OperationDescriptor kRemoveDuplicatesOperation;
extern const OperationDescriptor kRemoveDuplicatesByColumnOperation;

}  // namespace quorvan
