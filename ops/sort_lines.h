#pragma once
// Line sort: "快速排序".
#include "core/operation_descriptor.h"

namespace quorvan {

// Form name of the check box "由大到小".
inline constexpr std::string_view kDescendingBoxName = "选择框22";

// The one setting of the sort: "由大到小".
struct SortSettings {
  bool descending = false;
};
SortSettings readSortSettings(JobHost& host);

// Sorts workingLines by compareText, descending when the settings say so. No message.
JobOutcome sortLines(Job& job, const SortSettings& settings);
// "快速排序": the settings read, then the lines sorted.
JobOutcome SortLines(Job& job);

extern const OperationDescriptor kSortLinesOperation;

}  // namespace quorvan
