#pragma once
// The one table of operations: the descriptors that each operation declares beside its body,
// in the order the dispatcher tests them. The dispatcher, the window (radio buttons, settings
// pages) and the batch tool (commands, options, help) all read it.
#include <iterator>
#include <span>

#include "core/operation_descriptor.h"
#include "io/merge_split.h"
#include "ops/column_edit.h"
#include "ops/column_sort.h"
#include "ops/dedupe.h"
#include "ops/filter_lines.h"
#include "ops/generate_column.h"
#include "ops/mobile_filter.h"
#include "ops/replace_format.h"
#include "ops/shuffle_blank.h"
#include "ops/sort_lines.h"
#include "ops/strip_characters.h"
#include "ops/subtract_file.h"

namespace quorvan {

// Two operations may share a batch command ("dedupe", "subtract"): the first takes it, and
// the second is chosen by the options only it has.
inline constexpr const OperationDescriptor* kOperationList[] = {
    &kSortLinesOperation,
    &kRemoveDuplicatesOperation,
    &kSwapColumnsOperation,
    &kDeleteColumnOperation,
    &kReplaceTextOperation,
    &kFormatLinesOperation,
    &kAppendSuffixOperation,
    &kGenerateColumnOperation,
    &kMergeFilesOperation,
    &kFilterLinesOperation,
    &kRemoveDuplicatesByColumnOperation,
    &kFilterMobileNumbersOperation,
    &kSubtractFileOperation,
    &kSubtractFileByColumnOperation,
    &kAppendBlankLinesOperation,
    &kStripCharactersOperation,
    &kSortByColumnOperation,
    &kSplitExportOperation,
    &kShuffleLinesOperation,
};

inline constexpr int kOperationCount = int(std::size(kOperationList));

using OperationTable = std::span<const OperationDescriptor* const>;

inline OperationTable operationTable() { return kOperationList; }
// The first descriptor whose batch command is `command`, or nullptr.
const OperationDescriptor* findOperationByCommand(std::string_view command);

// The settings panels, one per page of the tab control, in page order; their number is the number
// of pages. Several operations may show one panel.
std::span<const Panel* const> settingsPanels();

// The options every operation takes (the delimiter box).
std::span<const CommandOption> commonCommandOptions();

// "导入", "导出" and "显示上一次被剔除数据".
std::span<const FileJobEntry> fileJobTable();

}  // namespace quorvan
