#pragma once
// Mobile number filter: "手机号筛选".
//
// Keeps the lines whose column holds a mobile number of a ticked carrier (carrier mode) or
// begins with one of the user's prefixes (custom mode); every other line goes to removedLines.
#include <cstdint>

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

JobOutcome FilterMobileNumbers(Job& job);

extern const OperationDescriptor kFilterMobileNumbersOperation;

}  // namespace quorvan
