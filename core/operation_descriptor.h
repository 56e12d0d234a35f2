#pragma once
// The nineteen operations, one per radio button of "分组框1", and the descriptor each one
// declares beside its body: radio button, settings panel, batch command, options, settings
// struct and body.
// The list of descriptors (ops/operation_table.h) is the one table the dispatcher, the
// window and the batch tool read.
#include <span>
#include <string_view>

#include "core/command_option.h"
#include "core/job.h"
#include "core/operation_settings.h"
#include "core/panel.h"

namespace quorvan {

enum class OperationKind {
  SortLines,
  RemoveDuplicates,
  SwapColumns,
  DeleteColumn,
  ReplaceText,
  FormatLines,
  AppendSuffix,
  GenerateColumn,
  MergeFiles,
  FilterLines,
  RemoveDuplicatesByColumn,
  FilterMobileNumbers,
  SubtractFile,
  SubtractFileByColumn,
  AppendBlankLines,
  StripCharacters,
  SortByColumn,
  SplitExport,
  ShuffleLines,
};

// What a step does to the store, for what keeping it for undo costs.
enum class StepKind {
  Reorders,        // moves, drops or adds lines: the old handles are enough
  Removes,         // the same, and replaces the removed lines
  Rewrites,        // gives lines new texts: the old texts are kept too
  Replaces,        // import: every old line would be freed
  ChangesNothing,  // writes files only
};

// What a step needs in memory beyond the lines it works on, a line (core/memory_estimate.h):
// measured peaks, rounded up.
struct MemoryCost {
  int handles = 0;        // line handles a line (a second array of handles, texts beside lines)
  int bytes = 0;          // other bytes a line (tables, keys, marks)
  bool newTexts = false;  // it gives every line a new text: the texts once more
};

struct OperationDescriptor {
  OperationKind kind{};
  RadioButton radio{};
  const Panel* panel = nullptr;  // the settings panel its radio button shows
  std::string_view command{};    // name of the batch tool's operation ("sort")
  // How the runner runs it; FrameKind::None runs on the window thread, without a frame.
  JobSteps steps{};
  // The batch tool's arguments and options, positional arguments in order; each one sets
  // controls of `panel`.
  std::span<const CommandOption> options{};
  // Its settings struct: the panel's reader and the one check, which the batch tool's runs
  // beyond the job (streamed, through temporary files) use as the job does.
  SettingsReader settings{};
  // The result goes into files the operation writes itself, not to the batch tool's output.
  bool writesItsOwnFiles = false;
  // What the window keeps so that the step can be undone.
  StepKind undo = StepKind::Reorders;
  // Its job changes or removes each line by that line alone: the batch tool streams a chain of
  // such steps block by block, whatever the input's size.
  bool worksLineByLine = false;
  // Alone in a run whose input does not fit the memory budget, the batch tool runs it through
  // temporary files instead of refusing it.
  bool spills = false;
  // Its peak in memory beyond the lines, for the window's refusal and the batch tool's way.
  MemoryCost memory{};
};

// A job started by its own button: "导入", "导出", "显示上一次被剔除数据".
struct FileJobEntry {
  std::string_view button;  // form name ("按钮1")
  std::string_view caption;
  JobSteps steps;
};

}  // namespace quorvan
