#pragma once
// Mobile number filter: "手机号筛选".
//
// Keeps the lines whose column holds a mobile number of a ticked carrier (carrier mode) or
// begins with one of the user's prefixes (custom mode); every other line goes to removedLines.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/operation_descriptor.h"
#include "core/text.h"
#include "ops/carrier_table.h"

namespace quorvan {

// Form names of the carrier check boxes and of the custom mode's, which the window unticks and
// disables the carrier boxes when ticked.
// The "所在列：" box.
inline constexpr std::string_view kMobileColumnBox = "编辑框25";
inline constexpr std::string_view kKeepMobileBox = "选择框12";
inline constexpr std::string_view kKeepUnicomBox = "选择框13";
inline constexpr std::string_view kKeepTelecomBox = "选择框14";
inline constexpr std::string_view kKeepOtherBox = "选择框15";
inline constexpr std::string_view kCarrierBoxes[] = {kKeepMobileBox, kKeepUnicomBox,
                                                     kKeepTelecomBox, kKeepOtherBox};
inline constexpr std::string_view kCustomModeBox = "选择框23";

// The carrier of a value already trimmed of spaces, by the longest segment of `table` it
// begins with.
CarrierKind classifyMobileNumber(TextView value,
                                 const CarrierTable& table = CarrierTable::builtIn());

// True when every byte is an ASCII digit (also for the empty text).
bool isAllDigits(TextView text);

// The settings, converted once: the column, the mode, the carriers kept or the prefixes, and
// which carrier table is to be used. Nothing is judged here; checkMobileSettings does that.
struct MobileSettings {
  Text delimiter;
  int32_t column = 0;
  // Custom mode keeps the values (as cut, untrimmed) that begin with one of the prefixes (the
  // box's text split at ","; an empty prefix begins every value). Carrier mode keeps the
  // trimmed values that are mobile numbers of a kept carrier.
  bool customMode = false;
  std::vector<Text> prefixes;
  std::array<bool, 5> keptCarriers{};  // indexed by CarrierKind; NotMobileNumber never kept
  // The table file the batch tool was given (GBK), or the empty text: carriers.txt of the
  // data folder when it is there, else the built-in table (carrierTableFileInForce).
  Text carrierTableFile;
  // The table carrier mode judges by: the built-in one until loadCarrierTable has read the
  // one in force.
  std::shared_ptr<const CarrierTable> table;
  Encoding encoding = Encoding::Gbk;  // of the lines, the delimiter and the prefixes
};

// The settings as the panel holds them, the texts in `encoding`.
MobileSettings readMobileSettings(JobHost& host, Encoding encoding);

// No delimiter is said ("注意：没有分隔符！"), a column below 1 is refused without a word.
std::optional<JobOutcome> checkMobileSettings(const MobileSettings& settings);

// In carrier mode, puts the table in force into the settings (carrierTableInForce: the page's
// label says which, a file that cannot be used ends the job, the outcome returned). Custom
// mode uses no table.
std::optional<JobOutcome> loadCarrierTable(Job& job, MobileSettings& settings);

// One line's fate, for settings that passed their check: true keeps it, false removes it.
bool mobileFilterKeepsLine(const MobileSettings& settings, TextView line);

// The job body: the settings read and checked, the table loaded, then every line kept or
// removed.
JobOutcome FilterMobileNumbers(Job& job);

extern const OperationDescriptor kFilterMobileNumbersOperation;

}  // namespace quorvan
