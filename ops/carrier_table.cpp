/*
 * Turns segment lists into an O(1) look-up and reads or writes them as table files. The
 * constructor sorts the segments and spreads each over a 10,000-slot array indexed by a number's
 * first four digits, with three-digit segments filled first so that four-digit ones override them.
 * The built-in table is built once from the constant list. `parseCarrierTable` detects the
 * encoding, drops the byte order mark, and checks the file line by line, stopping at the first bad
 * line. It gathers the segments in a map that catches conflicts, then builds a table.
 * `carrierTableLines` writes a table back in a form that parse reads again.
 */
#include "ops/carrier_table.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/encoding.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "platform/file_names.h"

namespace quorvan {
namespace {

using K = CarrierKind;

// The ministry's allocation table of the 1xx segments as of the end of March 2023 (published
// 2023-06-05). Beside the 45 three-digit segments the program started with, it has the
// carriers' resale segments 162, 165 and 167, the newer 190 ... 197, and 170 split by its
// fourth digit; 192 (China Broadnet) and every segment not listed are another carrier's.
const CarrierSegment kBuiltInSegments[] = {
    {"134", K::ChinaMobile},   {"135", K::ChinaMobile},   {"136", K::ChinaMobile},
    {"137", K::ChinaMobile},   {"138", K::ChinaMobile},   {"139", K::ChinaMobile},
    {"147", K::ChinaMobile},   {"148", K::ChinaMobile},   {"150", K::ChinaMobile},
    {"151", K::ChinaMobile},   {"152", K::ChinaMobile},   {"157", K::ChinaMobile},
    {"158", K::ChinaMobile},   {"159", K::ChinaMobile},   {"165", K::ChinaMobile},
    {"1703", K::ChinaMobile},  {"1705", K::ChinaMobile},  {"1706", K::ChinaMobile},
    {"172", K::ChinaMobile},   {"178", K::ChinaMobile},   {"182", K::ChinaMobile},
    {"183", K::ChinaMobile},   {"184", K::ChinaMobile},   {"187", K::ChinaMobile},
    {"188", K::ChinaMobile},   {"195", K::ChinaMobile},   {"197", K::ChinaMobile},
    {"198", K::ChinaMobile},   {"130", K::ChinaUnicom},   {"131", K::ChinaUnicom},
    {"132", K::ChinaUnicom},   {"145", K::ChinaUnicom},   {"146", K::ChinaUnicom},
    {"155", K::ChinaUnicom},   {"156", K::ChinaUnicom},   {"166", K::ChinaUnicom},
    {"167", K::ChinaUnicom},   {"1704", K::ChinaUnicom},  {"1707", K::ChinaUnicom},
    {"1708", K::ChinaUnicom},  {"1709", K::ChinaUnicom},  {"171", K::ChinaUnicom},
    {"175", K::ChinaUnicom},   {"176", K::ChinaUnicom},   {"185", K::ChinaUnicom},
    {"186", K::ChinaUnicom},   {"196", K::ChinaUnicom},   {"133", K::ChinaTelecom},
    {"149", K::ChinaTelecom},  {"153", K::ChinaTelecom},  {"162", K::ChinaTelecom},
    {"1700", K::ChinaTelecom}, {"1701", K::ChinaTelecom}, {"1702", K::ChinaTelecom},
    {"173", K::ChinaTelecom},  {"174", K::ChinaTelecom},  {"177", K::ChinaTelecom},
    {"180", K::ChinaTelecom},  {"181", K::ChinaTelecom},  {"189", K::ChinaTelecom},
    {"190", K::ChinaTelecom},  {"191", K::ChinaTelecom},  {"193", K::ChinaTelecom},
    {"199", K::ChinaTelecom},
};

// The names a file line may give, tried in this order. `OtherCarrier` is among them, so a file can
// state it outright. `NotMobileNumber` is not, so no line can assign it.
constexpr CarrierKind kNamedCarriers[] = {K::ChinaMobile, K::ChinaUnicom, K::ChinaTelecom,
                                          K::OtherCarrier};

// The longest piece of a line a message quotes, in bytes.
constexpr size_t kQuotedBytes = 40;

// Drops ASCII tabs and spaces at both ends first, then hands the rest to `trimBothEnds` in the
// file's encoding.
TextView trimmed(TextView text, Encoding encoding) {
  while (!text.empty() && (text.front() == '\t' || text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\t' || text.back() == ' ')) text.remove_suffix(1);
  return trimBothEnds(text, encoding);
}

// A piece of the file as a message (GBK) can show it: cut at a character's end, converted.
Text quoted(TextView piece, Encoding encoding) {
  // Walks whole characters: the UTF-8 sequence length, or 2 for a GBK lead byte. It stops before
  // the character that would pass 40 bytes. Example: 25 two-byte GBK characters keep 20 (40
  // bytes), because the 21st would reach 42, and "…" is then added.
  size_t end = 0;
  while (end < piece.size()) {
    const size_t length = encoding == Encoding::Utf8 ? utf8SequenceLength(piece, end)
                          : isLeadByte(static_cast<unsigned char>(piece[end])) ? 2
                                                                               : 1;
    if (end + length > kQuotedBytes) break;
    end += length;
  }
  // A lead byte at the very end can push `end` past the piece, so the cut is clamped to the
  // piece's size.
  const TextView shown = piece.substr(0, std::min(end, piece.size()));
  // When UTF-8 cannot be converted to GBK, the message shows "？" in place of the piece.
  Text text = encoding == Encoding::Utf8
                  ? convertText(shown, Encoding::Utf8, Encoding::Gbk).value_or(gbk("？"))
                  : Text(shown);
  if (shown.size() < piece.size()) text += gbk("…");
  return gbk("“") + text + gbk("”");
}

// Exactly three or four ASCII digits. An empty text fails too. The constructor's arithmetic relies
// on this.
bool isSegment(TextView digits) {
  return (digits.size() == 3 || digits.size() == 4) &&
         std::all_of(digits.begin(), digits.end(), isAsciiDigit);
}

}  // namespace

// Sorting by text gives `segments()` its documented order.
CarrierTable::CarrierTable(std::vector<CarrierSegment> segments) : segments_(std::move(segments)) {
  std::sort(segments_.begin(), segments_.end(),
            [](const CarrierSegment& a, const CarrierSegment& b) { return a.digits < b.digits; });
  // Every four-digit start that no segment covers stays `OtherCarrier`.
  byFirstFourDigits_.fill(uint8_t(K::OtherCarrier));
  // Three-digit segments first, so that a four-digit one inside them overrides its part.
  for (size_t length : {3u, 4u}) {
    for (const CarrierSegment& segment : segments_) {
      if (segment.digits.size() != length) continue;
      size_t first = 0;
      // Example: "170" gives 170, times 10 is 1700, so slots 1700…1709 are filled. "1703" gives
      // the single slot 1703, overwriting the value "170" set there because four-digit segments
      // come second. The largest index is 9999, inside the array. Segments of any other length are
      // skipped.
      for (char digit : segment.digits) first = first * 10 + size_t(digit - '0');
      const size_t count = length == 3 ? 10 : 1;
      if (length == 3) first *= 10;
      std::fill_n(byFirstFourDigits_.begin() + long(first), count, uint8_t(segment.carrier));
    }
  }
}

// A function-local static, built on first use only; C++ makes its initialisation thread-safe.
const CarrierTable& CarrierTable::builtIn() {
  static const CarrierTable table(
      std::vector<CarrierSegment>(std::begin(kBuiltInSegments), std::end(kBuiltInSegments)));
  return table;
}

// `OtherCarrier` and `NotMobileNumber` share the name "其他", so a written table never holds a name
// that parse rejects.
std::string_view carrierName(CarrierKind carrier) {
  switch (carrier) {
    case K::ChinaMobile:
      return "移动";
    case K::ChinaUnicom:
      return "联通";
    case K::ChinaTelecom:
      return "电信";
    case K::OtherCarrier:
    case K::NotMobileNumber:
      break;
  }
  return "其他";
}

std::variant<CarrierTable, Text> parseCarrierTable(TextView bytes, TextView path) {
  const FileEncoding found = detectEncoding(bytes, true, EncodingChoice::Auto);
  const Encoding encoding = found.encoding;
  // The mark is stripped only when detection found one.
  if (found.byteOrderMark) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  // The four names are turned into the file's encoding, so each line is compared byte for byte
  // without converting it.
  auto nameIn = [encoding](CarrierKind carrier) {
    const std::string_view utf8 = carrierName(carrier);
    return encoding == Encoding::Utf8 ? Text(utf8) : gbk(utf8);
  };
  // Every refusal starts with this text. The first bad line returns at once, so no partial table
  // is ever built.
  const Text refusal = gbk("注意：号段表有误，数据未改变！\n") + platform::pathInMessage(path);
  auto lineRefusal = [&](size_t line, const Text& detail) {
    return refusal + gbk(" 第 ") + numberToText(int64_t(line)) + gbk(" 行：") + detail;
  };

  struct Entry {
    CarrierKind carrier;
    size_t line;
  };
  std::map<Text, Entry> entries;
  size_t lineNumber = 0;
  // The last line may lack a newline. A final newline adds no empty line, because `start` then
  // equals the size. `lineNumber` counts blank and comment lines too, so messages match the file's
  // own line numbers.
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == TextView::npos) end = bytes.size();
    TextView line = bytes.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Neither "#" nor "," is ever a trail byte of GBK or UTF-8: cutting at them is exact.
    line = line.substr(0, line.find('#'));
    // The comment is cut first, so a carriage return after a "#" is already gone; otherwise it is
    // stripped here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(line, encoding);
    if (line.empty()) continue;
    // Only the first comma splits. A second comma stays in the name and fails the name check.
    const size_t comma = line.find(',');
    if (comma == TextView::npos) {
      return lineRefusal(lineNumber,
                         gbk("应写作“号段,运营商”，如“195,移动”，而不是") + quoted(line, encoding));
    }
    const TextView digits = trimmed(line.substr(0, comma), encoding);
    const TextView name = trimmed(line.substr(comma + 1), encoding);
    if (!isSegment(digits)) {
      return lineRefusal(lineNumber,
                         gbk("号段") + quoted(digits, encoding) + gbk("不是 3 位或 4 位数字"));
    }
    const auto carrier =
        std::find_if(std::begin(kNamedCarriers), std::end(kNamedCarriers),
                     [&](CarrierKind kind) { return name == TextView(nameIn(kind)); });
    if (carrier == std::end(kNamedCarriers)) {
      return lineRefusal(lineNumber,
                         quoted(name, encoding) + gbk("不是运营商：只能是移动、联通、电信或其他"));
    }
    // The first line that gives a segment keeps its entry and line number. A repeat under the same
    // carrier is ignored.
    const auto [at, added] = entries.try_emplace(Text(digits), Entry{*carrier, lineNumber});
    // The same segment given twice to one carrier says nothing new.
    if (!added && at->second.carrier != *carrier) {
      return lineRefusal(lineNumber, gbk("号段 ") + Text(digits) + gbk(" 已在第 ") +
                                         numberToText(int64_t(at->second.line)) + gbk(" 行归为") +
                                         gbk(carrierName(at->second.carrier)) +
                                         gbk("，不能再归为") + gbk(carrierName(*carrier)));
    }
  }
  // A table of nothing would make every number another carrier's, most likely by mistake.
  if (entries.empty()) return refusal + gbk("：没有任何号段");
  // A map walks its keys in text order, so the segments arrive already sorted.
  std::vector<CarrierSegment> segments;
  segments.reserve(entries.size());
  for (const auto& [digits, entry] : entries) segments.push_back({digits, entry.carrier});
  return CarrierTable(std::move(segments));
}

// Heading lines get "# " so parse skips them as comments. Each segment is written as digits, ","
// and its name, which parse maps back to the same carrier.
std::vector<std::string> carrierTableLines(const CarrierTable& table,
                                           const std::vector<std::string>& heading) {
  std::vector<std::string> lines;
  for (const std::string& comment : heading) lines.push_back("# " + comment);
  for (const CarrierSegment& segment : table.segments())
    lines.push_back(segment.digits + "," + std::string(carrierName(segment.carrier)));
  return lines;
}

}  // namespace quorvan
