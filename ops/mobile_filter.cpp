#include "ops/mobile_filter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/columns.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/carrier_table_file.h"
#include "ops/line_removal.h"

namespace quorvan {
namespace {

constexpr std::string_view kCustomPrefixesBox = "编辑框35";

// Custom mode: the value as cut, untrimmed, begins with one of the prefixes. An empty prefix
// begins every value.
bool beginsWithAny(TextView value, const std::vector<Text>& prefixes) {
  for (const Text& prefix : prefixes) {
    if (value.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

bool isAllDigits(TextView text) {
  // A GBK trail byte lies in 40 ... FE and a UTF-8 one in 80 ... BF: neither is ever taken for
  // a digit, so a byte walk is exact. Without a branch a byte: every line of a file asks.
  unsigned notDigit = 0;
  for (const char c : text) notDigit |= unsigned(unsigned(static_cast<unsigned char>(c)) - '0' > 9);
  return notDigit == 0;
}

CarrierKind classifyMobileNumber(TextView value, const CarrierTable& table) {
  // Digits are one byte each, so 11 bytes of digits are exactly 11 characters of them; a value
  // of spaces only is not 11 digits either.
  if (value.size() != 11 || !isAllDigits(value)) return CarrierKind::NotMobileNumber;
  return table.carrierOf(value);
}

MobileSettings readMobileSettings(JobHost& host, Encoding encoding) {
  MobileSettings s;
  s.delimiter = dataText(host, kDelimiterBoxName, encoding);
  s.column = integerInBox(host, kMobileColumnBox);
  s.customMode = host.isChecked(kCustomModeBox);
  const Text prefixText = dataText(host, kCustomPrefixesBox, encoding);
  for (TextView prefix : splitViews(prefixText, ",", encoding)) s.prefixes.emplace_back(prefix);
  s.keptCarriers[size_t(CarrierKind::ChinaMobile)] = host.isChecked(kKeepMobileBox);
  s.keptCarriers[size_t(CarrierKind::ChinaUnicom)] = host.isChecked(kKeepUnicomBox);
  s.keptCarriers[size_t(CarrierKind::ChinaTelecom)] = host.isChecked(kKeepTelecomBox);
  s.keptCarriers[size_t(CarrierKind::OtherCarrier)] = host.isChecked(kKeepOtherBox);
  s.carrierTableFile = host.controlText(kCarrierTableSetting);
  // The built-in table lives as long as the program: it is shared without an owner.
  s.table = std::shared_ptr<const CarrierTable>(std::shared_ptr<void>(), &CarrierTable::builtIn());
  s.encoding = encoding;
  return s;
}

std::optional<JobOutcome> checkMobileSettings(const MobileSettings& s) {
  return checkColumnChoice(s.delimiter, s.column);
}

std::optional<JobOutcome> loadCarrierTable(Job& job, MobileSettings& s) {
  if (s.customMode) return std::nullopt;
  JobOutcome refusal;
  std::optional<CarrierTable> table = carrierTableInForce(job, s.carrierTableFile, refusal);
  if (!table) return refusal;
  s.table = std::make_shared<const CarrierTable>(std::move(*table));
  return std::nullopt;
}

bool mobileFilterKeepsLine(const MobileSettings& s, TextView line) {
  const TextView value = columnValue(line, s.delimiter, s.column, s.encoding);
  if (s.customMode) return beginsWithAny(value, s.prefixes);
  // Looked up by kind: the kinds of a file's numbers come in no order a branch could learn.
  return s.keptCarriers[size_t(classifyMobileNumber(trimBothEnds(value, s.encoding), *s.table))];
}

JobOutcome FilterMobileNumbers(Job& job) {
  // The settings are checked before the list view is emptied, the delimiter and the column
  // before the table file is read.
  MobileSettings settings = readMobileSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkMobileSettings(settings)) return std::move(*refusal);
  if (std::optional<JobOutcome> refusal = loadCarrierTable(job, settings))
    return std::move(*refusal);
  return removeLinesWhere(job,
                          [&](TextView line) { return mobileFilterKeepsLine(settings, line); });
}

namespace {

using K = ControlKind;

constexpr ControlSpec kControls[] = {
    {"标签20", K::Label, "所在列：", 47, 26, 80, 16},
    {kMobileColumnBox, K::Edit, "", 104, 25, 64, 20, Input::Integer},
    {kKeepMobileBox, K::CheckBox, "保留移动", 184, 25, 105, 24},
    {kKeepUnicomBox, K::CheckBox, "保留联通", 264, 25, 105, 24},
    {kKeepTelecomBox, K::CheckBox, "保留电信", 344, 24, 105, 24},
    {kKeepOtherBox, K::CheckBox, "保留其他", 424, 24, 105, 24},
    {kCustomModeBox, K::CheckBox, "保留自定义号段", 504, 24, 105, 24},
    {kCustomPrefixesBox, K::Edit, "", 616, 24, 255, 21, Input::Text},
    {"标签35", K::Label, "支持任意长度，支持多个 以小写逗号(,)分割", 874, 25, 239, 16},
    {"标签22", K::RedLabel, "本页面任何选项处理过后都会将该列非手机号的数据删除", 48, 48, 311, 16},
    {"标签18", K::Label, "记得填入分隔符", 360, 48, 87, 16},
    {"标签36", K::RedLabel, "指定号段删除可以在‘筛选数据’功能页实现", 520, 48, 311, 16},
    {kCarrierTableLabel, K::Label, kBuiltInTableCaption, 840, 48, 268, 16},
};
constexpr Panel kPanel{"分组框11", 9, kControls};

constexpr OptionChoice kCarriers[] = {
    {"mobile", kKeepMobileBox, "保留移动"},
    {"unicom", kKeepUnicomBox, "保留联通"},
    {"telecom", kKeepTelecomBox, "保留电信"},
    {"other", kKeepOtherBox, "保留其他"},
};

constexpr CommandOption kOptions[] = {
    {.name = "--column",
     .caption = "所在列：",
     .values = {{{kMobileColumnBox, ValueKind::Integer, "N"}}},
     .required = true},
    // As in the window, the carrier boxes and the custom mode exclude each other.
    {.name = "--keep",
     .caption = "保留移动/保留联通/保留电信/保留其他",
     .uncheckBoxes = {kKeepMobileBox, kKeepUnicomBox, kKeepTelecomBox, kKeepOtherBox,
                      kCustomModeBox},
     .choices = kCarriers,
     .repeatable = true,
     .oneOfRequired = true},
    {.name = "--prefixes",
     .caption = "保留自定义号段",
     .checkBox = kCustomModeBox,
     .uncheckBoxes = {kKeepMobileBox, kKeepUnicomBox, kKeepTelecomBox, kKeepOtherBox},
     .values = {{{kCustomPrefixesBox, ValueKind::Text, "LIST"}}},
     .oneOfRequired = true},
    {.name = "--carrier-table",
     .caption = "用 FILE 中的号段表代替内置的号段表（每行“号段,运营商”，如“195,移动”）",
     .values = {{{kCarrierTableSetting, ValueKind::Path, "FILE"}}}},
    // Taken apart before the steps are parsed (cli/carrier_table_command.cpp); listed here for
    // the help.
    {.name = "--print-carrier-table",
     .caption = "把使用中的号段表按号段表文件的格式写到标准输出（UTF-8），不处理数据"},
};

}  // namespace

const OperationDescriptor kFilterMobileNumbersOperation{
    .kind = OperationKind::FilterMobileNumbers,
    .radio = {"单选框12", "手机号筛选", {466, 72, 87, 16}},
    .panel = &kPanel,
    .command = "mobile",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = FilterMobileNumbers},
    .options = kOptions,
    .settings = settingsReader<MobileSettings, readMobileSettings, checkMobileSettings>(),
    .undo = StepKind::Removes,
    .worksLineByLine = true,
    // marks; lines move as handles, in place
    .memory = {.bytes = 4},
};

}  // namespace quorvan
