#pragma once
// Custom column generation: "生成自定义列".
#include <optional>

#include "core/operation_descriptor.h"
#include "core/text.h"

namespace quorvan {

// Form name of the pattern box "文本：".
inline constexpr std::string_view kPatternBox = "编辑框9";

// One expansion of the pattern: literal text with escapes of an opening marker, a count and a
// closing marker; the closing marker ("\" "*" "@" "%" "#" "$") picks the random generator, and
// an escape still open at the end adds nothing. The pattern is walked by character, so a byte
// of a longer character is never a marker; the result is in the pattern's encoding.
Text generateFromPattern(TextView pattern, Encoding encoding);

// The settings, converted once: the texts in the lines' encoding.
struct GenerateSettings {
  Text delimiter;
  Text pattern;
  Encoding encoding = Encoding::Gbk;
};
GenerateSettings readGenerateSettings(JobHost& host, Encoding encoding);
// No delimiter or no pattern: "注意：没有分隔符！".
std::optional<JobOutcome> checkGenerateSettings(const GenerateSettings& settings);
// One line's change: the line, the delimiter and a fresh expansion of the pattern, in `scratch`
// (good until the next call).
TextView generateColumnOfLine(const GenerateSettings& settings, TextView line, Text& scratch);

// The job body: the settings read and checked, then every line extended in place.
JobOutcome GenerateColumn(Job& job);

extern const OperationDescriptor kGenerateColumnOperation;

}  // namespace quorvan
