#pragma once
// Text replace and format: "文本替换", "格式化".
//
// Both rewrite every line in place and remove none; a line whose text does not change keeps
// its handle.
#include <optional>
#include <vector>

#include "core/operation_descriptor.h"
#include "core/text.h"

namespace quorvan {

// Form names of the settings of "文本替换".
inline constexpr std::string_view kFindTextBox = "编辑框4";
inline constexpr std::string_view kReplacementBox = "编辑框6";

// The settings, converted once: the texts in the lines' encoding.
struct ReplaceSettings {
  Text find;
  Text replacement;
  Encoding encoding = Encoding::Gbk;
};
struct FormatSettings {
  Text delimiter;
  Encoding encoding = Encoding::Gbk;
};

ReplaceSettings readReplaceSettings(JobHost& host, Encoding encoding);
FormatSettings readFormatSettings(JobHost& host, Encoding encoding);
// No find text is refused without a word in the window; no delimiter is said.
std::optional<JobOutcome> checkReplaceSettings(const ReplaceSettings& settings);
std::optional<JobOutcome> checkFormatSettings(const FormatSettings& settings);

// One line's change, for settings that passed their check: the line itself when it stays as it
// is, else its new text in `scratch` (good until the next call).
// Every occurrence of the find text, at character boundaries, left to right without overlap,
// replaced; the delimiter is not used.
TextView replaceInLine(const ReplaceSettings& settings, TextView line, Text& scratch);
struct FormatScratch {
  std::vector<TextView> columns;
  Text joined;
};
// The line cut at the delimiter and joined again without blank columns, each column trimmed.
TextView formatLine(const FormatSettings& settings, TextView line, FormatScratch& scratch);

// The job bodies: the settings read and checked, then each line's change made in place.
JobOutcome ReplaceText(Job& job);
JobOutcome FormatLines(Job& job);

extern const OperationDescriptor kReplaceTextOperation;
extern const OperationDescriptor kFormatLinesOperation;

}  // namespace quorvan
