#pragma once
// Data filter: "筛选数据".
//
// Removes every line whose value in one column meets at least one of the ticked conditions;
// the removed lines go to removedLines, the others keep their order.
#include <cstdint>
#include <optional>

#include "core/operation_descriptor.h"
#include "core/text.h"

namespace quorvan {

// The column and the conditions of the filter panel, each with its switch and its parameters
// as converted from the boxes (an empty box gives 0 or the empty text). Nothing is validated
// here; checkFilterSettings does that.
struct FilterSettings {
  // The value the conditions judge: the column-th (1-based) column of the line.
  Text delimiter;
  int32_t column = 0;
  // 1 to 3: the value holds an ASCII digit, an ASCII letter, a character that is neither.
  bool removeWithDigit = false;
  bool removeWithLetter = false;
  bool removeWithNonAlphanumeric = false;
  // 4, 5: its length (textWidth: bytes in GBK) is below minLength, above maxLength.
  bool removeShorter = false;
  int32_t minLength = 0;
  bool removeLonger = false;
  int32_t maxLength = 0;
  // 6, 7: as a number it lies below minNumber, above maxNumber, by more than the tolerance.
  bool removeSmaller = false;
  double minNumber = 0;
  bool removeLarger = false;
  double maxNumber = 0;
  // 8, 9: requiredText does not occur in it, forbiddenText does.
  bool removeWithout = false;
  Text requiredText;
  bool removeWith = false;
  Text forbiddenText;
  // 10, 11: its part from ... to (1-based, textMidByWidth) differs from, equals the given text.
  bool removeRangeDiffers = false;
  int32_t differFrom = 0;
  int32_t differTo = 0;
  Text differText;
  bool removeRangeEquals = false;
  int32_t equalFrom = 0;
  int32_t equalTo = 0;
  Text equalText;
  // Of the lines, the delimiter and the texts above.
  Encoding encoding = Encoding::Gbk;
};

// The settings as the panel holds them, the texts in `encoding`.
FilterSettings readFilterSettings(JobHost& host, Encoding encoding);

// How a job with these settings is refused (nothing changes), or nothing when it may run: no
// delimiter is said ("注意：没有分隔符！"), a column below 1 is refused without a word.
std::optional<JobOutcome> checkFilterSettings(const FilterSettings& settings);

// True keeps the line: none of the switched-on conditions holds for the value. The conditions
// are tried in their order and the first that holds decides.
bool passesFilter(TextView value, const FilterSettings& settings);

// One line's fate, for settings that passed their check: true keeps it, false removes it.
// A line without the column is judged by the empty value.
bool filterKeepsLine(const FilterSettings& settings, TextView line);

// Character-class tests. They walk the value by characters, so a character of two or more bytes
// is never a digit or a letter, whatever the code of its second byte; it is always "neither".
bool containsDigit(TextView value, Encoding encoding);
bool containsLetter(TextView value, Encoding encoding);
bool containsNonAlphanumeric(TextView value, Encoding encoding);

// The job body: the settings read and checked, then every line kept or removed.
JobOutcome FilterLines(Job& job);

extern const OperationDescriptor kFilterLinesOperation;

}  // namespace quorvan
