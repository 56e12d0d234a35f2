#include "ops/replace_format.h"

#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/text_primitives.h"
#include "ops/general_panel.h"
#include "ops/line_rewrite.h"

namespace quorvan {

JobOutcome ReplaceText(Job& job) {
  const Text find = dataText(job, kFindTextBox);
  const Text replacement = dataText(job, kReplacementBox);
  const Encoding encoding = job.store.encoding;
  if (find.empty()) return JobOutcome::refusedSilently(gbk("注意：没有需要查找的文本！"));
  Text replaced;
  rewriteLines(job.store, [&](TextView line) -> TextView {
    // Most lines of a large file hold no occurrence: leave them without building a copy.
    if (findText(line, find, encoding) < 0) return line;
    replaced = replaceSubtext(line, find, replacement, encoding);
    return replaced;
  });
  return JobOutcome::done();
}

JobOutcome FormatLines(Job& job) {
  const Text delimiter = dataText(job, kDelimiterBoxName);
  if (delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  job.emptyListView();
  const Encoding encoding = job.store.encoding;
  std::vector<TextView> columns;
  Text joined;
  rewriteLines(job.store, [&](TextView line) -> TextView {
    splitViewsInto(line, delimiter, columns, encoding);
    joined = joinNonBlankColumns(columns, delimiter, encoding);
    return joined;
  });
  return JobOutcome::done();
}

namespace {

constexpr ControlSpec kReplaceControls[] = {
    {"标签8", ControlKind::Label, "查找的文本：", 88, 29, 79, 16},
    {kFindTextBox, ControlKind::Edit, "", 168, 28, 215, 21, Input::Text},
    {"标签9", ControlKind::Label, "替换的文本：", 392, 29, 79, 16},
    {kReplacementBox, ControlKind::Edit, "", 467, 29, 215, 21, Input::Text},
};
constexpr Panel kReplacePanel{"分组框5", 3, kReplaceControls};

constexpr CommandOption kReplaceOptions[] = {
    {.name = "FIND",
     .caption = "查找的文本：",
     .values = {{{kFindTextBox, ValueKind::Text, "FIND"}}},
     .required = true},
    {.name = "REPLACEMENT",
     .caption = "替换的文本：",
     .values = {{{kReplacementBox, ValueKind::Text, "REPLACEMENT"}}}},
};

}  // namespace

const OperationDescriptor kReplaceTextOperation{
    .kind = OperationKind::ReplaceText,
    .radio = {"单选框9", "文本替换", {232, 48, 93, 16}},
    .panel = &kReplacePanel,
    .command = "replace",
    .steps = {.frame = FrameKind::Job, .body = ReplaceText},
    .options = kReplaceOptions,
};

const OperationDescriptor kFormatLinesOperation{
    .kind = OperationKind::FormatLines,
    .radio = {"单选框7", "格式化", {232, 73, 93, 16}},
    .panel = &kGeneralPanel,
    .command = "format",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = FormatLines},
};

}  // namespace quorvan
