/*
 * Reads, checks and applies the settings of the replace and format operations, and declares their
 * panel, batch options and descriptors. Each job body reads its settings, returns the check's
 * refusal if there is one, then hands rewriteLines a lambda that maps one line to its new text.
 * That lambda shares one scratch object across all lines, so a returned view must be used before
 * the next line is processed.
 */
#include "ops/replace_format.h"

#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/text_primitives.h"
#include "ops/general_panel.h"
#include "ops/line_rewrite.h"

namespace quorvan {

ReplaceSettings readReplaceSettings(JobHost& host, Encoding encoding) {
  // Brace order follows the struct: find, then replacement, then encoding.
  return {dataText(host, kFindTextBox, encoding), dataText(host, kReplacementBox, encoding),
          encoding};
}

FormatSettings readFormatSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), encoding};
}

std::optional<JobOutcome> checkReplaceSettings(const ReplaceSettings& settings) {
  // Only the find text is checked; an empty replacement passes, so each occurrence is replaced by
  // nothing.
  if (settings.find.empty()) return JobOutcome::refusedSilently(gbk("注意：没有需要查找的文本！"));
  return std::nullopt;
}

std::optional<JobOutcome> checkFormatSettings(const FormatSettings& settings) {
  if (settings.delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  return std::nullopt;
}

TextView replaceInLine(const ReplaceSettings& s, TextView line, Text& scratch) {
  // Most lines of a large file hold no occurrence: leave them without building a copy.
  if (findText(line, s.find, s.encoding) < 0) return line;
  // Overwrites the previous line's result; the view returned points into scratch.
  scratch = replaceSubtext(line, s.find, s.replacement, s.encoding);
  return scratch;
}

TextView formatLine(const FormatSettings& s, TextView line, FormatScratch& scratch) {
  // The column views point into the line, and scratch.columns keeps its capacity from line to
  // line.
  splitViewsInto(line, s.delimiter, scratch.columns, s.encoding);
  scratch.joined = joinNonBlankColumns(scratch.columns, s.delimiter, s.encoding);
  return scratch.joined;
}

JobOutcome ReplaceText(Job& job) {
  const ReplaceSettings settings = readReplaceSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkReplaceSettings(settings))
    return std::move(*refusal);
  // One buffer for the whole job, captured by reference in the lambda.
  Text scratch;
  rewriteLines(job.store, [&](TextView line) { return replaceInLine(settings, line, scratch); });
  return JobOutcome::done();
}

JobOutcome FormatLines(Job& job) {
  const FormatSettings settings = readFormatSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkFormatSettings(settings)) return std::move(*refusal);
  // The list view is emptied only after the check has passed, so a refused format leaves the view
  // as it was; the descriptor's ListOnOpen::Keep keeps the frame from emptying it first.
  job.emptyListView();
  FormatScratch scratch;
  rewriteLines(job.store, [&](TextView line) { return formatLine(settings, line, scratch); });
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

// FIND is required; REPLACEMENT may be left out.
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
    .settings = settingsReader<ReplaceSettings, readReplaceSettings, checkReplaceSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    .memory = {.handles = 1, .newTexts = true},
};

// No options of its own: the batch tool gives it only the common delimiter option, and it shows
// the shared general panel.
const OperationDescriptor kFormatLinesOperation{
    .kind = OperationKind::FormatLines,
    .radio = {"单选框7", "格式化", {232, 73, 93, 16}},
    .panel = &kGeneralPanel,
    .command = "format",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = FormatLines},
    .settings = settingsReader<FormatSettings, readFormatSettings, checkFormatSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    .memory = {.handles = 1, .newTexts = true},
};

}  // namespace quorvan
