#include "ops/mobile_filter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/columns.h"
#include "core/job_frame.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/line_removal.h"

namespace quorvan {
namespace {

constexpr std::string_view kColumnBox = "编辑框25";
constexpr std::string_view kKeepMobileBox = "选择框12";
constexpr std::string_view kKeepUnicomBox = "选择框13";
constexpr std::string_view kKeepTelecomBox = "选择框14";
constexpr std::string_view kKeepOtherBox = "选择框15";
constexpr std::string_view kCustomModeBox = "选择框23";
constexpr std::string_view kCustomPrefixesBox = "编辑框35";

// Tried in this order; no prefix is in two tables.
constexpr std::array<std::string_view, 22> kChinaMobilePrefixes = {
    "134", "135", "136", "137", "138", "139", "147", "148", "150", "151", "152",
    "157", "158", "159", "172", "178", "182", "183", "184", "187", "188", "198"};
constexpr std::array<std::string_view, 13> kChinaUnicomPrefixes = {
    "130", "131", "132", "145", "146", "155", "156", "166", "171", "175", "176", "185", "186"};
constexpr std::array<std::string_view, 10> kChinaTelecomPrefixes = {
    "133", "149", "153", "173", "174", "177", "180", "181", "189", "199"};

// The three tables as one look-up by the number the first three digits make (000 ... 999);
// every prefix in no table is another carrier's.
constexpr std::array<CarrierKind, 1000> makeCarrierTable() {
  std::array<CarrierKind, 1000> table{};
  table.fill(CarrierKind::OtherCarrier);
  auto enter = [&table](const auto& prefixes, CarrierKind kind) {
    for (std::string_view prefix : prefixes)
      table[size_t((prefix[0] - '0') * 100 + (prefix[1] - '0') * 10 + (prefix[2] - '0'))] = kind;
  };
  enter(kChinaMobilePrefixes, CarrierKind::ChinaMobile);
  enter(kChinaUnicomPrefixes, CarrierKind::ChinaUnicom);
  enter(kChinaTelecomPrefixes, CarrierKind::ChinaTelecom);
  return table;
}

constexpr std::array<CarrierKind, 1000> kCarrierByPrefix = makeCarrierTable();

// Which kinds the check boxes keep, looked up by kind: the kinds of a file's numbers come in
// no order a branch could learn.
struct CarrierChoice {
  std::array<bool, 5> kept{};  // indexed by CarrierKind; NotMobileNumber is never kept

  bool keeps(CarrierKind kind) const { return kept[size_t(kind)]; }
};

// Custom mode: the value as cut, untrimmed, begins with one of the prefixes. An empty prefix
// begins every value.
bool beginsWithAny(TextView value, const std::vector<TextView>& prefixes) {
  for (TextView prefix : prefixes) {
    if (value.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

bool isAllDigits(TextView text) {
  // A trail byte lies in 40 ... FE and is never taken for a digit, so a byte walk is exact.
  return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

CarrierKind classifyMobileNumber(TextView value) {
  // A value of spaces only is not 11 digits either, so the length and digit test covers it.
  if (textLength(value) != 11 || !isAllDigits(value)) return CarrierKind::NotMobileNumber;
  return kCarrierByPrefix[size_t((value[0] - '0') * 100 + (value[1] - '0') * 10 +
                                 (value[2] - '0'))];
}

JobOutcome FilterMobileNumbers(Job& job) {
  // The settings are checked before the list view is emptied.
  openJobFrame(job, false);
  JobOutcome refusal;
  const std::optional<ColumnChoice> column = readColumnChoice(job, kColumnBox, refusal);
  if (!column) return refusal;
  const bool customMode = job.host.isChecked(kCustomModeBox);
  const Text prefixText = job.host.controlText(kCustomPrefixesBox);
  const std::vector<TextView> customPrefixes = splitViews(prefixText, ",");
  CarrierChoice choice;
  choice.kept[size_t(CarrierKind::ChinaMobile)] = job.host.isChecked(kKeepMobileBox);
  choice.kept[size_t(CarrierKind::ChinaUnicom)] = job.host.isChecked(kKeepUnicomBox);
  choice.kept[size_t(CarrierKind::ChinaTelecom)] = job.host.isChecked(kKeepTelecomBox);
  choice.kept[size_t(CarrierKind::OtherCarrier)] = job.host.isChecked(kKeepOtherBox);
  return removeLinesByColumn(job, *column, [&](TextView value) {
    return customMode ? beginsWithAny(value, customPrefixes)
                      : choice.keeps(classifyMobileNumber(trimBothEnds(value)));
  });
}

}  // namespace quorvan
