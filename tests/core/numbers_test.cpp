/*
 * Tests the number readers and writers on GBK text. toInt and toNumber read a leading integer or
 * decimal after white space, accept full-width digits, signs and spaces, and give 0 when nothing
 * is read. isWholeNumberText says whether the entire text reads as a real or an integer.
 * numberToText, integerPart and progressValue are checked on a few values.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include "core/progress.h"

namespace quorvan {
namespace {

TEST(ToInt, ReadsTheLeadingInteger) {
  // Out-of-range values clamp to INT32_MAX and INT32_MIN, and "0x1A" gives 0 because the x stops
  // the digits after the 0.
  const std::pair<std::string, int32_t> cases[] = {
      {"  12abc", 12},
      {"abc", 0},
      {"", 0},
      {"\xA3\xB3.\xA3\xB9", 3},  // full-width 3, half-width point, full-width 9
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"0x1A", 0},
      {"+7", 7},
      {"\xA3\xAD"
       "5",
       -5},  // full-width minus
      {"\xA1\xA1"
       "8",
       8},  // full-width space is white space
      {"\t\n-3", -3},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(toInt(text, Encoding::Gbk), value) << text;
}

TEST(ToNumber, ReadsTheLeadingDecimal) {
  // A "d" marks an exponent like "e"; inf, nan and hex give 0, and an exponent letter with no
  // digits is dropped, so "2e" reads as 2.
  const std::pair<std::string, double> cases[] = {
      {"3.5kg", 3.5},
      {"1e3", 1000},
      {"1d3", 1000},
      {".5", 0.5},
      {"\xA3\xAD"
       "2",
       -2},
      {"abc", 0},
      {"", 0},
      {"inf", 0},
      {"nan", 0},
      {"0x10", 0},
      {"2e", 2},
      {"-.25e+2x", -25},
      {"1.", 1},
      {".", 0},
      {"\xA3\xB1\xA3\xAE\xA3\xB5", 1.5},
      // A point without digits after it ends the number, exponent and all.
      {"100.", 100},
      {"1.e5", 1},
      {"-2.E3", -2},
      {"7.d2x", 7},
      {".e5", 0},
      {"1.5e2", 150},
  };
  for (const auto& [text, value] : cases)
    EXPECT_DOUBLE_EQ(toNumber(text, Encoding::Gbk), value) << text;
}

// A front end accepts a typed number only when the engine reads all of it.
TEST(IsWholeNumberText, AcceptsWhatTheEngineReadsWhole) {
  struct Case {
    std::string text;
    bool real;
    bool whole;
  };
  // real selects decimal reading: in integer mode "1e3" and "1.5" are refused, but a trailing
  // point, as in "100.", is accepted.
  const Case cases[] = {
      {"1e3", true, true},
      {"1D3", true, true},
      {"-.25e+2", true, true},
      {" 12 ", true, true},
      {"100.", true, true},
      {"\xA3\xB1\xA3\xAE\xA3\xB5", true, true},
      {"2e", true, false},
      {"1.e5", true, false},
      {"3.5kg", true, false},
      {"", true, false},
      {".", true, false},
      {"-", true, false},
      {"1e3", false, false},
      {"+7", false, true},
      {"\xA3\xAD"
       "5",
       false, true},
      {"1.5", false, false},
      {"100.", false, true},
      {"0x1A", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isWholeNumberText(c.text, c.real, Encoding::Gbk), c.whole) << c.text;
}

TEST(NumberToText, WritesIntegersAndShortDoubles) {
  EXPECT_EQ(numberToText(-5), "-5");
  EXPECT_EQ(numberToText(int64_t(0)), "0");
  EXPECT_EQ(numberToText(12.0), "12");
  EXPECT_EQ(numberToText(1234567890123.0), "1234567890123");
  EXPECT_EQ(numberToText(0.1), "0.1");
  EXPECT_EQ(numberToText(1e20), "1e+20");
  EXPECT_EQ(numberToText(-2.5), "-2.5");
}

TEST(IntegerPart, TruncatesTowardZero) {
  EXPECT_EQ(integerPart(2.9), 2);
  EXPECT_EQ(integerPart(-2.9), -2);
  EXPECT_EQ(integerPart(1e12), 2147483647);
  EXPECT_EQ(progressValue(1, 3), 33);
  EXPECT_EQ(progressValue(3, 3), 100);
  // A zero total gives 0 instead of dividing by zero, and 1 of 3 truncates 33.3 to 33.
  EXPECT_EQ(progressValue(5, 0), 0);
}

}  // namespace
}  // namespace quorvan
