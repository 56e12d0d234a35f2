#pragma once
// Line sort: "快速排序".
#include "core/operation_descriptor.h"

namespace quorvan {

// Form name of the check box "由大到小".
inline constexpr std::string_view kDescendingBoxName = "选择框22";

// "快速排序": sorts workingLines by compareText, descending when "由大到小" is ticked. No message.
JobOutcome SortLines(Job& job);

extern const OperationDescriptor kSortLinesOperation;

}  // namespace quorvan
