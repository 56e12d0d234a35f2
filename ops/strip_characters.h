#pragma once
// Character stripping: "去除杂质".
//
// Strips classes of characters from one column, then rebuilds every line without blank
// columns, each column trimmed. No line is removed.
#include <optional>
#include <vector>

#include "core/operation_descriptor.h"
#include "core/text.h"

namespace quorvan {

// Form names of the settings.
inline constexpr std::string_view kStripColumnBox = "编辑框30";
inline constexpr std::string_view kKeepAlphanumericCheck = "选择框18";
inline constexpr std::string_view kRemoveAtCheck = "选择框17";
inline constexpr std::string_view kRemoveLettersCheck = "选择框20";
inline constexpr std::string_view kRemoveDigitsCheck = "选择框21";
inline constexpr std::string_view kRemoveCustomCheck = "选择框16";
inline constexpr std::string_view kCustomTextBox = "编辑框32";

// The ticked options; they apply in the order of the fields.
struct StripOptions {
  bool keepAlphanumeric = false;  // everything but letters, digits and "@" removed
  bool removeAt = false;
  bool removeLetters = false;
  bool removeDigits = false;
  bool removeCustom = false;
  Text customText;  // as typed; removed wherever it stands when removeCustom is ticked
  Encoding encoding = Encoding::Gbk;  // of the values and customText
};

// The value with the ticked options applied in order.
Text stripColumnValue(TextView value, const StripOptions& options);

// The character filters. They judge whole characters: a double-byte character is never a
// letter, a digit or "@", so the first filter removes it and the other two keep it whole.
Text keepAlphanumericAndAt(TextView value, Encoding encoding);
Text removeLetterBytes(TextView value, Encoding encoding);
Text removeDigitBytes(TextView value, Encoding encoding);

// The settings, converted once: the column, the ticked options, the texts in the lines'
// encoding.
struct StripSettings {
  Text delimiter;
  int32_t column = 0;
  StripOptions options;
};
StripSettings readStripSettings(JobHost& host, Encoding encoding);
// No delimiter or a column below 1: "注意：没有分隔符！".
std::optional<JobOutcome> checkStripSettings(const StripSettings& settings);
struct StripScratch {
  std::vector<TextView> columns;
  Text stripped;
  Text joined;
};
// One line's change: the column's value stripped, then the line joined again without blank
// columns, each trimmed; the new text in `scratch` (good until the next call).
TextView stripLine(const StripSettings& settings, TextView line, StripScratch& scratch);

// The job body: the settings read and checked, then every line rewritten in place.
JobOutcome StripCharacters(Job& job);

extern const OperationDescriptor kStripCharactersOperation;

}  // namespace quorvan
