/*
 * Removes the working lines whose chosen column meets any ticked condition and keeps the rest in
 * order. readFilterSettings copies every box and check box of the panel into FilterSettings.
 * checkFilterSettings judges only the delimiter and column, and FilterLines then hands
 * filterKeepsLine to removeLinesWhere. For each line, filterKeepsLine cuts out the column, and
 * passesFilter tries the ticked conditions in turn until one hits. The character tests walk the
 * value one character at a time, so bytes inside a multi-byte character are never read as ASCII.
 */
#include "ops/filter_lines.h"

#include "core/columns.h"
#include "core/compare_text.h"
#include "core/data_texts.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/line_removal.h"

namespace quorvan {
namespace {

constexpr std::string_view kColumnBox = "编辑框10";
// Form names of the panel's controls, in the order of the conditions.
constexpr std::string_view kDigitCheck = "选择框6";
constexpr std::string_view kLetterCheck = "选择框2";
constexpr std::string_view kNonAlphanumericCheck = "选择框3";
constexpr std::string_view kShorterCheck = "选择框4";
constexpr std::string_view kShorterBox = "编辑框12";
constexpr std::string_view kLongerCheck = "选择框5";
constexpr std::string_view kLongerBox = "编辑框13";
constexpr std::string_view kLessCheck = "选择框7";
constexpr std::string_view kLessBox = "编辑框14";
constexpr std::string_view kGreaterCheck = "选择框8";
constexpr std::string_view kGreaterBox = "编辑框15";
constexpr std::string_view kLacksCheck = "选择框9";
constexpr std::string_view kLacksBox = "编辑框16";
constexpr std::string_view kContainsCheck = "选择框10";
constexpr std::string_view kContainsBox = "编辑框17";
// The "is not" range removes a line when its characters from..to differ from the text, while the
// "is" range below removes it when they match.
constexpr std::string_view kRangeIsNotCheck = "选择框1";
constexpr std::string_view kRangeIsNotFromBox = "编辑框18";
constexpr std::string_view kRangeIsNotToBox = "编辑框20";
constexpr std::string_view kRangeIsNotTextBox = "编辑框21";
constexpr std::string_view kRangeIsCheck = "选择框11";
constexpr std::string_view kRangeIsFromBox = "编辑框22";
constexpr std::string_view kRangeIsToBox = "编辑框23";
constexpr std::string_view kRangeIsTextBox = "编辑框24";

// True when some character of the value is a single byte that `test` accepts. A longer
// character is skipped whole: a GBK trail byte can carry an ASCII code (B0 6C is one character,
// not a letter "l").
template <class Test>
bool anySingleByte(TextView value, Encoding encoding, Test test) {
  // pos always lands on the start of a character because it advances by whole character lengths;
  // the first single-byte character that passes test ends the walk.
  for (size_t pos = 0; pos < value.size();) {
    size_t length = characterLength(value, pos, encoding);
    if (length == 1 && test(static_cast<unsigned char>(value[pos]))) return true;
    pos += length;
  }
  return false;
}

// textMidByWidth(value, from, to - from + 1) == text; the length is formed in 64 bits so
// extreme boxes cannot overflow.
bool rangeEquals(TextView value, int32_t from, int32_t to, TextView text, Encoding encoding) {
  // Example: from 2 and to 4 ask for a width of 3 starting at 2. to = 2147483647 with from =
  // -2147483648 asks for 4294967296, which fits in int64_t but not in int32_t.
  return compareText(textMidByWidth(value, from, int64_t(to) - int64_t(from) + 1, encoding),
                     text) == 0;
}

}  // namespace

bool containsDigit(TextView value, Encoding encoding) {
  // Only ASCII digits count; a two-byte full-width digit is a longer character and is skipped.
  return anySingleByte(value, encoding, isAsciiDigit);
}

bool containsLetter(TextView value, Encoding encoding) {
  return anySingleByte(value, encoding, isAsciiLetter);
}

bool containsNonAlphanumeric(TextView value, Encoding encoding) {
  // Unlike the two tests above, a multi-byte character counts as non-alphanumeric by itself.
  // Example: "ab12" gives false, "ab中" gives true at its third character, and an empty value gives
  // false.
  for (size_t pos = 0; pos < value.size();) {
    size_t length = characterLength(value, pos, encoding);
    unsigned char c = static_cast<unsigned char>(value[pos]);
    // The length test comes first, so c is judged as ASCII only when it is a whole character.
    if (length != 1 || !(isAsciiDigit(c) || isAsciiLetter(c))) return true;
    pos += length;
  }
  return false;
}

FilterSettings readFilterSettings(JobHost& host, Encoding encoding) {
  // Each text box is converted into the lines' encoding, so searches and range comparisons match
  // the lines' own bytes.
  const auto text = [&](std::string_view box) { return dataText(host, box, encoding); };
  FilterSettings s;
  s.delimiter = text(kDelimiterBoxName);
  s.column = integerInBox(host, kColumnBox);
  s.encoding = encoding;
  // Every value is read whether or not its check box is ticked; passesFilter looks at a value only
  // when its condition is on.
  s.removeWithDigit = host.isChecked(kDigitCheck);
  s.removeWithLetter = host.isChecked(kLetterCheck);
  s.removeWithNonAlphanumeric = host.isChecked(kNonAlphanumericCheck);
  s.removeShorter = host.isChecked(kShorterCheck);
  s.minLength = integerInBox(host, kShorterBox);
  s.removeLonger = host.isChecked(kLongerCheck);
  s.maxLength = integerInBox(host, kLongerBox);
  s.removeSmaller = host.isChecked(kLessCheck);
  s.minNumber = realInBox(host, kLessBox);
  s.removeLarger = host.isChecked(kGreaterCheck);
  s.maxNumber = realInBox(host, kGreaterBox);
  s.removeWithout = host.isChecked(kLacksCheck);
  s.requiredText = text(kLacksBox);
  s.removeWith = host.isChecked(kContainsCheck);
  s.forbiddenText = text(kContainsBox);
  s.removeRangeDiffers = host.isChecked(kRangeIsNotCheck);
  s.differFrom = integerInBox(host, kRangeIsNotFromBox);
  s.differTo = integerInBox(host, kRangeIsNotToBox);
  s.differText = text(kRangeIsNotTextBox);
  s.removeRangeEquals = host.isChecked(kRangeIsCheck);
  s.equalFrom = integerInBox(host, kRangeIsFromBox);
  s.equalTo = integerInBox(host, kRangeIsToBox);
  s.equalText = text(kRangeIsTextBox);
  return s;
}

std::optional<JobOutcome> checkFilterSettings(const FilterSettings& s) {
  // Only the delimiter and column are judged; condition values, such as a range whose from exceeds
  // its to, are not refused here.
  return checkColumnChoice(s.delimiter, s.column);
}

bool passesFilter(TextView value, const FilterSettings& s) {
  // Any ticked condition that hits removes the line, so the order of the tests changes only how
  // much work a line costs, not the result.
  const Encoding e = s.encoding;
  if (s.removeWithDigit && containsDigit(value, e)) return false;
  if (s.removeWithLetter && containsLetter(value, e)) return false;
  if (s.removeWithNonAlphanumeric && containsNonAlphanumeric(value, e)) return false;
  // Example with minLength 3: a width of 2 is removed and a width of 3 is kept. The longer test
  // likewise keeps a width equal to maxLength.
  if (s.removeShorter && textWidth(value, e) < s.minLength) return false;
  if (s.removeLonger && textWidth(value, e) > s.maxLength) return false;
  // A value is removed only when it falls below the bound by more than kNumberTolerance, so a
  // value equal to minNumber, or within the tolerance of it, stays. The larger test mirrors this
  // above maxNumber.
  if (s.removeSmaller && toNumber(value, e) - s.minNumber < -kNumberTolerance) return false;
  if (s.removeLarger && toNumber(value, e) - s.maxNumber > kNumberTolerance) return false;
  // findText returns -1 when the text is absent, so this test drops a line that lacks
  // requiredText, and the next test drops a line that holds forbiddenText.
  if (s.removeWithout && findText(value, s.requiredText, e) == -1) return false;
  if (s.removeWith && findText(value, s.forbiddenText, e) != -1) return false;
  if (s.removeRangeDiffers && !rangeEquals(value, s.differFrom, s.differTo, s.differText, e))
    return false;
  if (s.removeRangeEquals && rangeEquals(value, s.equalFrom, s.equalTo, s.equalText, e))
    return false;
  return true;
}

bool filterKeepsLine(const FilterSettings& s, TextView line) {
  // The conditions see only the column's value, never the rest of the line.
  return passesFilter(columnValue(line, s.delimiter, s.column, s.encoding), s);
}

JobOutcome FilterLines(Job& job) {
  // The settings are checked before the list view is emptied.
  const FilterSettings settings = readFilterSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkFilterSettings(settings)) return std::move(*refusal);
  // filterKeepsLine is true exactly for a line that no ticked condition hits.
  return removeLinesWhere(job, [&](TextView line) { return filterKeepsLine(settings, line); });
}

namespace {

using K = ControlKind;
using I = Input;

// Each condition's edit boxes sit over the blank stretch of its check box caption; for example,
// the shorter box at x 423 lies inside the caption that spans 352 to 511.
constexpr ControlSpec kControls[] = {
    {"标签15", K::Label, "列：", 24, 29, 79, 16},
    {kColumnBox, K::Edit, "", 56, 28, 79, 21, I::Integer},
    {kDigitCheck, K::CheckBox, "存在数字删除", 143, 37, 105, 24},
    {kLetterCheck, K::CheckBox, "存在字母删除", 248, 37, 112, 24},
    {kNonAlphanumericCheck, K::CheckBox, "存在非字母数字删除", 144, 18, 135, 24},
    {kShorterCheck, K::CheckBox, "长度小于             删除", 352, 19, 159, 24},
    {kShorterBox, K::Edit, "", 423, 22, 39, 17, I::Integer},
    {kLongerCheck, K::CheckBox, "长度大于             删除", 352, 38, 159, 24},
    {kLongerBox, K::Edit, "", 423, 41, 39, 17, I::Integer},
    {kLessCheck, K::CheckBox, "数值小于             删除", 504, 19, 159, 24},
    {kLessBox, K::Edit, "", 575, 22, 39, 17, I::Decimal},
    {kGreaterCheck, K::CheckBox, "数值大于             删除", 504, 40, 159, 24},
    {kGreaterBox, K::Edit, "", 575, 41, 39, 17, I::Decimal},
    {kLacksCheck, K::CheckBox, "不存在字符串                       删除", 656, 19, 215, 24},
    {kLacksBox, K::Edit, "", 750, 22, 83, 21, I::Text},
    {kContainsCheck, K::CheckBox, "存在字符串                          删除", 656, 40, 215, 24},
    {kContainsBox, K::Edit, "", 750, 40, 83, 21, I::Text},
    {kRangeIsNotCheck, K::CheckBox, "第       到       个字符不是             删除", 872, 19, 239,
     24},
    {kRangeIsNotFromBox, K::Edit, "", 904, 22, 23, 21, I::Integer},
    {kRangeIsNotToBox, K::Edit, "", 946, 22, 23, 21, I::Integer},
    {kRangeIsNotTextBox, K::Edit, "", 1033, 22, 46, 21, I::Text},
    {kRangeIsCheck, K::CheckBox, "第       到       个字符是                删除", 872, 40, 239,
     24},
    {kRangeIsFromBox, K::Edit, "", 904, 40, 23, 21, I::Integer},
    {kRangeIsToBox, K::Edit, "", 946, 40, 23, 21, I::Integer},
    {kRangeIsTextBox, K::Edit, "", 1033, 40, 46, 21, I::Text},
};
constexpr Panel kPanel{"分组框9", 7, kControls};

using V = ValueKind;

// Each condition option names its check box and the boxes its values go into, in order, such as A,
// B and X for a range; only --column is required.
constexpr CommandOption kOptions[] = {
    {.name = "--column",
     .caption = "列：",
     .values = {{{kColumnBox, V::Integer, "N"}}},
     .required = true},
    {.name = "--has-digit", .caption = "存在数字删除", .checkBox = kDigitCheck},
    {.name = "--has-letter", .caption = "存在字母删除", .checkBox = kLetterCheck},
    {.name = "--has-other", .caption = "存在非字母数字删除", .checkBox = kNonAlphanumericCheck},
    {.name = "--shorter",
     .caption = "长度小于             删除",
     .checkBox = kShorterCheck,
     .values = {{{kShorterBox, V::Integer, "N"}}}},
    {.name = "--longer",
     .caption = "长度大于             删除",
     .checkBox = kLongerCheck,
     .values = {{{kLongerBox, V::Integer, "N"}}}},
    {.name = "--less",
     .caption = "数值小于             删除",
     .checkBox = kLessCheck,
     .values = {{{kLessBox, V::Decimal, "X"}}}},
    {.name = "--greater",
     .caption = "数值大于             删除",
     .checkBox = kGreaterCheck,
     .values = {{{kGreaterBox, V::Decimal, "X"}}}},
    {.name = "--lacks",
     .caption = "不存在字符串                       删除",
     .checkBox = kLacksCheck,
     .values = {{{kLacksBox, V::Text, "S"}}}},
    {.name = "--contains",
     .caption = "存在字符串                          删除",
     .checkBox = kContainsCheck,
     .values = {{{kContainsBox, V::Text, "S"}}}},
    {.name = "--range-is-not",
     .caption = "第       到       个字符不是             删除",
     .checkBox = kRangeIsNotCheck,
     .values = {{{kRangeIsNotFromBox, V::Integer, "A"},
                 {kRangeIsNotToBox, V::Integer, "B"},
                 {kRangeIsNotTextBox, V::Text, "X"}}}},
    {.name = "--range-is",
     .caption = "第       到       个字符是                删除",
     .checkBox = kRangeIsCheck,
     .values = {{{kRangeIsFromBox, V::Integer, "A"},
                 {kRangeIsToBox, V::Integer, "B"},
                 {kRangeIsTextBox, V::Text, "X"}}}},
};

}  // namespace

// Each line's fate depends on that line alone, through filterKeepsLine.
const OperationDescriptor kFilterLinesOperation{
    .kind = OperationKind::FilterLines,
    .radio = {"单选框10", "筛选数据", {466, 24, 87, 16}},
    .panel = &kPanel,
    .command = "filter",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = FilterLines},
    .options = kOptions,
    .settings = settingsReader<FilterSettings, readFilterSettings, checkFilterSettings>(),
    .undo = StepKind::Removes,
    .worksLineByLine = true,
    // marks; lines move as handles, in place
    .memory = {.bytes = 4},
};

}  // namespace quorvan
