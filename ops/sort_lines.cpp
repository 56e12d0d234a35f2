/*
 * Sorts the working lines' handles in place by their text, ascending or descending as one check
 * box says, and declares the operation's panel, batch option and descriptor. SortLines reads the
 * setting and passes it to sortLines, which reports progress over the whole 0 to 100 range.
 */
#include "ops/sort_lines.h"

#include "core/fast_sort.h"

namespace quorvan {

SortSettings readSortSettings(JobHost& host) { return {host.isChecked(kDescendingBoxName)}; }

JobOutcome sortLines(Job& job, const SortSettings& settings) {
  // Equal whole lines are identical bytes, so any correct sort gives the engine's result.
  sortTexts(job.store.workingLines.handles(), settings.descending, job.store.progressPercent, 0,
            100);
  return JobOutcome::done();
}

JobOutcome SortLines(Job& job) { return sortLines(job, readSortSettings(job.host)); }

namespace {

constexpr ControlSpec kControls[] = {
    {kDescendingBoxName, ControlKind::CheckBox, "由大到小", 495, 27, 128, 24},
};
constexpr Panel kPanel{"分组框17", 16, kControls};

// --desc ticks the "由大到小" box; without it the box stays unticked and the sort runs ascending.
constexpr CommandOption kOptions[] = {
    {.name = "--desc", .caption = "由大到小", .checkBox = kDescendingBoxName},
};

}  // namespace

const OperationDescriptor kSortLinesOperation{
    .kind = OperationKind::SortLines,
    .radio = {"单选框6", "快速排序", {133, 48, 93, 16}},
    .panel = &kPanel,
    .command = "sort",
    .steps = {.frame = FrameKind::Job, .body = SortLines},
    .options = kOptions,
    .settings = settingsReader<SortSettings, readSortSettings>(),
    .spills = true,
    // a second array of handles
    .memory = {.handles = 1},
};

}  // namespace quorvan
