/*
 * Checks the mobile-number carrier table from four sides: the built-in table against an allocation
 * map written out here, user tables parsed from UTF-8, UTF-8 with a byte order mark or GBK, the
 * exact refusal text for each kind of bad file, and that a table printed by carrierTableLines and
 * parsed again classifies numbers the same way. parseCarrierTable returns a variant holding either
 * a CarrierTable or a GBK message Text. The helpers parsed and refusal unwrap it: parsed turns a
 * message into a test failure, and refusal turns it into UTF-8 for comparison.
 */
#include "ops/carrier_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/encoding.h"
#include "ops/mobile_filter.h"
#include "platform/gbk.h"

namespace quorvan {
namespace {

using K = CarrierKind;

// The ministry's allocation as of the end of March 2023, written out apart from the program's.
const std::map<std::string, CarrierKind> kAllocation = {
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

// The first and the last number of a segment.
std::vector<std::string> endsOf(const std::string& segment) {
  // Segments have three or four digits, so rest is 8 or 7 padding digits for an eleven-digit
  // number; for "1703" the ends are 17030000000 and 17039999999.
  const size_t rest = 11 - segment.size();
  return {segment + std::string(rest, '0'), segment + std::string(rest, '9')};
}

// The carrier the allocation gives a number, by its longest segment.
CarrierKind allocated(const std::string& number) {
  // Four digits are tried before three so that a split segment wins over its three-digit prefix;
  // for "17031234567" the lookup of "1703" succeeds and "170" is never tried.
  for (size_t length : {4u, 3u}) {
    auto found = kAllocation.find(number.substr(0, length));
    if (found != kAllocation.end()) return found->second;
  }
  // A number matching neither a four- nor a three-digit entry counts as another carrier's.
  return K::OtherCarrier;
}

TEST(CarrierTable, BuiltInGivesEverySegmentItsCarrier) {
  // Guards the hand-written map: std::map keeps only the first of two equal keys from an
  // initializer list, so a duplicated or dropped entry moves the count away from 64.
  ASSERT_EQ(kAllocation.size(), 64u);
  for (const auto& [segment, carrier] : kAllocation) {
    // Both ends of each segment are checked, so the whole range of the segment has to map to the
    // carrier and not just one number in it.
    for (const std::string& number : endsOf(segment))
      EXPECT_EQ(classifyMobileNumber(number), carrier) << number;
  }
  // Every four-digit start, segment or not: the longest matching segment decides, and a
  // number in none is another carrier's (192, China Broadnet; 170 is all split; 0 and 2).
  for (int start = 0; start < 10000; ++start) {
    // Adding 10000 and dropping the first character pads start to four digits: start 7 gives
    // "10007", then "0007", then "00071234567".
    const std::string number = std::to_string(10000 + start).substr(1) + "1234567";
    EXPECT_EQ(classifyMobileNumber(number), allocated(number)) << number;
  }
  // Fixed answers pin down the model as well, so a mistake shared by allocated and the program
  // still fails here.
  const std::vector<std::pair<std::string, CarrierKind>> spotChecks = {
      {"19212345678", K::OtherCarrier}, {"17001234567", K::ChinaTelecom},
      {"17031234567", K::ChinaMobile},  {"17041234567", K::ChinaUnicom},
      {"17091234567", K::ChinaUnicom},  {"14012345678", K::OtherCarrier},
      {"01234567890", K::OtherCarrier}, {"21234567890", K::OtherCarrier},
  };
  for (const auto& [number, carrier] : spotChecks)
    EXPECT_EQ(classifyMobileNumber(number), carrier) << number;
  // The built-in table holds exactly one segment per allocation entry.
  EXPECT_EQ(CarrierTable::builtIn().segments().size(), 64u);
}

// On a refusal it records a failure and returns an empty table, so the test goes on instead of
// std::get throwing std::bad_variant_access.
CarrierTable parsed(TextView bytes) {
  auto result = parseCarrierTable(bytes, "t.txt");
  if (auto* message = std::get_if<Text>(&result)) {
    ADD_FAILURE() << platform::gbkToUtf8Lossy(*message);
    return CarrierTable({});
  }
  return std::get<CarrierTable>(std::move(result));
}

std::string refusal(TextView bytes) {
  // The file name is passed in GBK, and the expected messages carry it as part of the refusal
  // text.
  auto result = parseCarrierTable(bytes, gbk("表/号段.txt"));
  if (auto* message = std::get_if<Text>(&result)) return platform::gbkToUtf8Lossy(*message);
  // "accepted" matches no expected message, so a bad table that parses fails the comparison.
  return "accepted";
}

TEST(CarrierTable, UserTableInGbkOrUtf8) {
  // Covers a comment line, spaces and a tab around the fields, trailing comments, CRLF and LF
  // endings, a blank line, a repeated identical line and a last line with no line end.
  const std::string utf8 =
      "# 自己的号段\r\n"
      "  195 , 移动  # 2019 年起\r\n"
      "\r\n"
      "170,电信\n"
      "1701,联通\n"
      "1701,联通\n"  // the same again says nothing new
      "192,其他\n"
      "130,\t联通";  // no line end at the end
  for (const std::string& bytes :
       {utf8, std::string(kUtf8ByteOrderMark) + utf8, *platform::utf8ToGbk(utf8)}) {
    const CarrierTable table = parsed(bytes);
    // Five distinct segments: 195, 170, 1701, 192 and 130. The repeated 1701 line adds nothing.
    ASSERT_EQ(table.segments().size(), 5u);
    // 1701 overrides 170 for its own numbers, while 1700 and 1702 fall back to 170's carrier. 192
    // is mapped to other carriers explicitly.
    const std::vector<std::pair<std::string, CarrierKind>> cases = {
        {"19512345678", K::ChinaMobile},  {"17001234567", K::ChinaTelecom},
        {"17011234567", K::ChinaUnicom},  {"17021234567", K::ChinaTelecom},
        {"19212345678", K::OtherCarrier}, {"13012345678", K::ChinaUnicom},
        {"13812345678", K::OtherCarrier},  // only the file's segments count
    };
    for (const auto& [number, carrier] : cases)
      EXPECT_EQ(classifyMobileNumber(number, table), carrier) << number;
  }
}

TEST(CarrierTable, BadLinesAreRefusedNamingTheFileAndTheLine) {
  // Every refusal starts with this notice and the file name. A line error follows after a space
  // with its line number, and an empty table follows directly after a colon.
  const std::string head = "注意：号段表有误，数据未改变！\n表/号段.txt";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"195,移动\n19,移动\n", " 第 2 行：号段“19”不是 3 位或 4 位数字"},
      {"19500,移动", " 第 1 行：号段“19500”不是 3 位或 4 位数字"},
      {"１９５,移动", " 第 1 行：号段“１９５”不是 3 位或 4 位数字"},
      {"# x\n195,中国移动\n", " 第 2 行：“中国移动”不是运营商：只能是移动、联通、电信或其他"},
      {"195,\n", " 第 1 行：“”不是运营商：只能是移动、联通、电信或其他"},
      {"195,移动\n196,联通\n195,电信\n", " 第 3 行：号段 195 已在第 1 行归为移动，不能再归为电信"},
      {"195 移动\n", " 第 1 行：应写作“号段,运营商”，如“195,移动”，而不是“195 移动”"},
      {"\n\n" + std::string(60, 'x'),
       " 第 3 行：应写作“号段,运营商”，如“195,移动”，而不是“" + std::string(40, 'x') + "…”"},
      {"# 只有注释\n\n", "：没有任何号段"},
      {"", "：没有任何号段"},
  };
  for (const auto& [bytes, detail] : cases) {
    EXPECT_EQ(refusal(bytes), head + detail) << bytes;
    // The GBK form of the same bytes must give the same message, so line numbers and quoted text
    // do not depend on the input encoding.
    EXPECT_EQ(refusal(*platform::utf8ToGbk(bytes)), head + detail) << bytes;
  }
}

TEST(CarrierTable, PrintedTableReadsBackTheSame) {
  // The parsed table gives 1700 a carrier different from 170's and adds 999, which lies outside
  // the allocation.
  const std::vector<CarrierTable> tables = {CarrierTable::builtIn(),
                                            parsed("1700,移动\n170,联通\n999,电信")};
  for (const CarrierTable& table : tables) {
    std::string text;
    // The two header strings come out as comment lines, which the parser has to skip when reading
    // the table back.
    for (const std::string& line : carrierTableLines(table, {"第一行", "第二行"}))
      text += line + "\r\n";
    EXPECT_TRUE(text.starts_with("# 第一行\r\n# 第二行\r\n")) << text;
    const CarrierTable again = parsed(text);
    ASSERT_EQ(again.segments().size(), table.segments().size());
    // Each four-digit start followed by zeros probes every possible segment, calling carrierOf
    // directly on both tables.
    for (int start = 0; start < 10000; ++start) {
      const std::string number = std::to_string(10000 + start).substr(1) + "0000000";
      EXPECT_EQ(again.carrierOf(number), table.carrierOf(number)) << number;
    }
  }
  // Segments in the order of their digits as text: a four-digit one after its three digits.
  std::string printed;
  for (const std::string& line : carrierTableLines(parsed("171,联通\n1700,移动\n170,联通"), {}))
    printed += line + "\n";
  // A prefix sorts before its extensions, so "1700" lands between "170" and "171".
  EXPECT_EQ(printed, "170,联通\n1700,移动\n171,联通\n");
}

}  // namespace
}  // namespace quorvan
