/*
 * Strips chosen classes of characters from one delimited column of every working line.
 * readStripSettings gathers the delimiter, the column and the ticked options from the host's form,
 * and checkStripSettings refuses a bad set. StripCharacters then hands each line to stripLine
 * through rewriteLines. stripLine splits the line, runs the chosen column's value through
 * stripColumnValue, which chains the character filters and substring removals in a fixed order,
 * and joins the columns again. One StripScratch serves every line, holding the split views and
 * both new texts, so each result lasts only until the next line.
 */
#include "ops/strip_characters.h"

#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/line_rewrite.h"

namespace quorvan {
namespace {

// Copies the characters of `value` that `keep` accepts. `keep` sees ASCII characters only: any
// other character is kept or dropped whole, as `keepDoubleByte` says, so no piece of a
// character is ever left behind.
template <class Keep>
Text filterCharacters(TextView value, Encoding encoding, bool keepDoubleByte, Keep&& keep) {
  Text result;
  // The output is never longer than the input, so one reservation covers it.
  result.reserve(value.size());
  for (size_t pos = 0; pos < value.size();) {
    const size_t length = characterLength(value, pos, encoding);
    // A length of 1 on a lead byte, such as a lone lead byte, counts as a double-byte character,
    // so keepDoubleByte decides it and `keep` never sees it.
    const bool single = length == 1 && !isLeadByte(static_cast<unsigned char>(value[pos]));
    if (single ? keep(value[pos]) : keepDoubleByte) result.append(value.substr(pos, length));
    pos += length;
  }
  return result;
}

// Each check box becomes one flag of StripOptions; the custom text is converted into the lines'
// encoding so it can match their bytes.
StripOptions readOptions(JobHost& host, Encoding encoding) {
  StripOptions options;
  options.encoding = encoding;
  options.keepAlphanumeric = host.isChecked(kKeepAlphanumericCheck);
  options.removeAt = host.isChecked(kRemoveAtCheck);
  options.removeLetters = host.isChecked(kRemoveLettersCheck);
  options.removeDigits = host.isChecked(kRemoveDigitsCheck);
  options.removeCustom = host.isChecked(kRemoveCustomCheck);
  options.customText = dataText(host, kCustomTextBox, encoding);
  return options;
}

}  // namespace

Text keepAlphanumericAndAt(TextView value, Encoding encoding) {
  return filterCharacters(value, encoding, false,
                          [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '@'; });
}

Text removeLetterBytes(TextView value, Encoding encoding) {
  return filterCharacters(value, encoding, true, [](char c) { return !isAsciiLetter(c); });
}

Text removeDigitBytes(TextView value, Encoding encoding) {
  return filterCharacters(value, encoding, true, [](char c) { return !isAsciiDigit(c); });
}

Text stripColumnValue(TextView value, const StripOptions& options) {
  const Encoding e = options.encoding;
  Text result(value);
  // The steps chain, each on the previous result: with keepAlphanumeric and removeAt ticked,
  // "x.y@z" becomes "xy@z" and then "xyz".
  if (options.keepAlphanumeric) result = keepAlphanumericAndAt(result, e);
  if (options.removeAt) result = replaceSubtext(result, "@", "", e);
  if (options.removeLetters) result = removeLetterBytes(result, e);
  if (options.removeDigits) result = removeDigitBytes(result, e);
  if (options.removeCustom) result = replaceSubtext(result, options.customText, "", e);
  return result;
}

StripSettings readStripSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), integerInBox(host, kStripColumnBox),
          readOptions(host, encoding)};
}

std::optional<JobOutcome> checkStripSettings(const StripSettings& settings) {
  if (settings.delimiter.empty() || settings.column < 1)
    return JobOutcome::refused(noDelimiterMessage());
  return std::nullopt;
}

TextView stripLine(const StripSettings& s, TextView line, StripScratch& scratch) {
  const Encoding encoding = s.options.encoding;
  std::vector<TextView>& columns = scratch.columns;
  splitViewsInto(line, s.delimiter, columns, encoding);
  // A line with fewer columns than asked keeps its values unchanged but is still joined again:
  // with column 3, "a,b" is not stripped.
  if (columns.size() >= size_t(s.column)) {
    // The stripped text must live in scratch before the column's view points at it; a temporary
    // would leave the view dangling.
    scratch.stripped = stripColumnValue(columns[size_t(s.column) - 1], s.options);
    columns[size_t(s.column) - 1] = scratch.stripped;
  }
  // With delimiter "," and column 2 under keepAlphanumeric, "a,b-c,d" becomes "a,bc,d".
  scratch.joined = joinNonBlankColumns(columns, s.delimiter, encoding);
  return scratch.joined;
}

JobOutcome StripCharacters(Job& job) {
  const StripSettings settings = readStripSettings(job.host, job.store.encoding);
  // A refusal returns before the list view is emptied, so a refused job changes nothing.
  if (std::optional<JobOutcome> refusal = checkStripSettings(settings)) return std::move(*refusal);
  job.emptyListView();
  StripScratch scratch;
  // Each view that stripLine returns points into `scratch` and is overwritten by the next line's
  // result.
  rewriteLines(job.store, [&](TextView line) { return stripLine(settings, line, scratch); });
  return JobOutcome::done();
}

namespace {

using K = ControlKind;

// The panel's controls; the box and check-box names are the ones readOptions and readStripSettings
// read.
constexpr ControlSpec kControls[] = {
    {"标签32", K::Label, "列：", 63, 29, 80, 16},
    {kStripColumnBox, K::Edit, "", 120, 28, 64, 20, Input::Integer},
    {kKeepAlphanumericCheck, K::CheckBox, "去除非字母数字(会保留@符号)", 208, 24, 215, 24},
    {kRemoveAtCheck, K::CheckBox, "去除@符号", 408, 24, 105, 24},
    {kRemoveLettersCheck, K::CheckBox, "去除字母", 512, 24, 105, 24},
    {kRemoveDigitsCheck, K::CheckBox, "去除数字", 600, 24, 79, 24},
    {kRemoveCustomCheck, K::CheckBox, "自定义去除字符串", 696, 24, 127, 24},
    {kCustomTextBox, K::Edit, "", 826, 26, 103, 21, Input::Text},
    {"标签31", K::Label, "记得填入分隔符", 976, 29, 119, 16},
};
constexpr Panel kPanel{"分组框15", 13, kControls};

// The command-line flags set the same boxes as the panel; "--remove" both ticks the custom check
// box and fills the custom text box.
constexpr CommandOption kOptions[] = {
    {.name = "--column",
     .caption = "列：",
     .values = {{{kStripColumnBox, ValueKind::Integer, "N"}}},
     .required = true},
    {.name = "--non-alnum",
     .caption = "去除非字母数字(会保留@符号)",
     .checkBox = kKeepAlphanumericCheck},
    {.name = "--at", .caption = "去除@符号", .checkBox = kRemoveAtCheck},
    {.name = "--letters", .caption = "去除字母", .checkBox = kRemoveLettersCheck},
    {.name = "--digits", .caption = "去除数字", .checkBox = kRemoveDigitsCheck},
    {.name = "--remove",
     .caption = "自定义去除字符串",
     .checkBox = kRemoveCustomCheck,
     .values = {{{kCustomTextBox, ValueKind::Text, "TEXT"}}}},
};

}  // namespace

const OperationDescriptor kStripCharactersOperation{
    .kind = OperationKind::StripCharacters,
    .radio = {"单选框16", "去除杂质", {728, 24, 111, 16}},
    .panel = &kPanel,
    .command = "strip",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = StripCharacters},
    .options = kOptions,
    .settings = settingsReader<StripSettings, readStripSettings, checkStripSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    .memory = {.handles = 1, .newTexts = true},
};

}  // namespace quorvan
