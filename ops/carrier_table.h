#pragma once
// CarrierTable: which carrier a mainland-China mobile number belongs to, by the number segment
// it begins with. Segments are three or four digits; the longest segment a number begins with
// decides, so "1703" can belong to one carrier while "170" as a whole belongs to none.
//
// A table is either the built-in one (the ministry's allocation as of the end of March 2023) or
// one read from a user's file: one "segment,carrier" a line, GBK or UTF-8, "#" starting a
// comment ("195,移动").
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/text.h"

namespace quorvan {

enum class CarrierKind : int32_t {
  NotMobileNumber = 0,  // not exactly 11 ASCII digits
  ChinaMobile = 1,
  ChinaUnicom = 2,
  ChinaTelecom = 3,
  OtherCarrier = 4,  // 11 digits that begin with no carrier's segment
};

struct CarrierSegment {
  std::string digits;  // three or four ASCII digits
  CarrierKind carrier = CarrierKind::OtherCarrier;
};

class CarrierTable {
 public:
  // The segments are three or four digits each, none under two carriers.
  explicit CarrierTable(std::vector<CarrierSegment> segments);

  // The ministry's allocation as of the end of March 2023.
  static const CarrierTable& builtIn();

  // The carrier of a number of at least four ASCII digits: one look-up by its first four
  // digits, whatever the number of segments.
  CarrierKind carrierOf(TextView digits) const {
    const size_t index = size_t(digits[0] - '0') * 1000 + size_t(digits[1] - '0') * 100 +
                         size_t(digits[2] - '0') * 10 + size_t(digits[3] - '0');
    return CarrierKind(byFirstFourDigits_[index]);
  }

  // In the order of their digits as text ("170" < "1700" < "171").
  const std::vector<CarrierSegment>& segments() const { return segments_; }

 private:
  std::vector<CarrierSegment> segments_;
  // Every four-digit start with the carrier of its longest segment: 10 KB, held in cache.
  std::array<uint8_t, 10000> byFirstFourDigits_{};
};

// The carrier's name in a table file (UTF-8): "移动", "联通", "电信", "其他".
std::string_view carrierName(CarrierKind carrier);

// Reads a table file's bytes, GBK or UTF-8 (with or without the byte order mark). A line that
// is not a segment of three or four digits, a comma and one of the four carrier names, a
// segment given to two carriers, and a file without any segment are refused: the result is
// then the message (GBK), which names `path` (GBK) and the line.
std::variant<CarrierTable, Text> parseCarrierTable(TextView bytes, TextView path);

// The table in the file format (UTF-8, one line each, without line ends): `heading` as comment
// lines, then every segment.
std::vector<std::string> carrierTableLines(const CarrierTable& table,
                                           const std::vector<std::string>& heading);

}  // namespace quorvan
