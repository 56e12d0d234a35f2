// A user's carrier table file, any bytes: accepted or refused without fault; a refusal names
// the file, an accepted table holds only segments of three or four digits, and its printed
// form reads back as the same table.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>

#include "ops/carrier_table.h"

using namespace quorvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TextView bytes(reinterpret_cast<const char*>(data), size);
  auto parsed = parseCarrierTable(bytes, "t.txt");
  if (const Text* message = std::get_if<Text>(&parsed)) {
    static const Text refusal = gbk("注意：号段表有误，数据未改变！\nt.txt");
    if (!message->starts_with(refusal)) abort();
    return 0;
  }
  const CarrierTable& table = std::get<CarrierTable>(parsed);
  if (table.segments().empty()) abort();
  for (const CarrierSegment& segment : table.segments()) {
    const bool digits = std::all_of(segment.digits.begin(), segment.digits.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || (segment.digits.size() != 3 && segment.digits.size() != 4)) abort();
    if (segment.carrier == CarrierKind::NotMobileNumber) abort();
  }
  std::string printed;
  for (const std::string& line : carrierTableLines(table, {"printed"})) printed += line + "\r\n";
  auto again = parseCarrierTable(printed, "t.txt");
  const CarrierTable* back = std::get_if<CarrierTable>(&again);
  if (back == nullptr || back->segments().size() != table.segments().size()) abort();
  for (size_t i = 0; i < table.segments().size(); ++i) {
    if (back->segments()[i].digits != table.segments()[i].digits ||
        back->segments()[i].carrier != table.segments()[i].carrier)
      abort();
  }
  return 0;
}
