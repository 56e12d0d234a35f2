#include "core/numbers.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/text_primitives.h"

namespace quorvan {
namespace {

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtod in the C locale, whatever locale the window has set for the process.
double parseDecimal(const char* text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtod_l(text, nullptr, cLocale);
}

}  // namespace

namespace {

// The ASCII equal of the GBK double-byte character lead:trail, or 0 when it has none.
char halfWidthOfGbk(unsigned char lead, unsigned char trail) {
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return char(trail - 0x80);
  if (lead == 0xA1 && trail == 0xA1) return ' ';
  if (lead == 0xA1 && trail == 0xAB) return '~';
  if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) return '*';
  return 0;
}

// The ASCII equal of the code point c, for the same characters as in GBK: the full-width forms
// U+FF01 ... U+FF5E, and the characters whose GBK codes are A3 A4 (U+FFE5) and A3 FE (U+FFE3),
// the ideographic space, and the two stars.
char halfWidthOfCodePoint(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return char(c - 0xFF01 + 0x21);
  if (c == 0xFFE5) return '$';
  if (c == 0xFFE3) return '~';
  if (c == 0x3000) return ' ';
  if (c == 0x2605 || c == 0x2606) return '*';
  return 0;
}

// The code point of the three-byte UTF-8 sequence at p.
char32_t threeByteCodePoint(const char* p) {
  const auto b = [p](int k) { return char32_t(static_cast<unsigned char>(p[k])); };
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

}  // namespace

Text toHalfWidth(TextView t, Encoding encoding) {
  Text result;
  result.reserve(t.size());
  walkIn(encoding, [&](auto walk) {
    for (size_t pos = 0; pos < t.size();) {
      const size_t n = walk.length(t, pos);
      if (n == 1) {
        result.push_back(t[pos]);
        ++pos;
        continue;
      }
      char half = 0;
      if constexpr (decltype(walk)::encoding == Encoding::Gbk) {
        half = halfWidthOfGbk(static_cast<unsigned char>(t[pos]),
                              static_cast<unsigned char>(t[pos + 1]));
      } else if (n == 3) {
        half = halfWidthOfCodePoint(threeByteCodePoint(t.data() + pos));
      }
      if (half != 0) {
        result.push_back(half);
      } else {
        result.append(t.substr(pos, n));
      }
      pos += n;
    }
  });
  return result;
}

int32_t toInt(TextView t, Encoding encoding) {
  Text s = toHalfWidth(t, encoding);
  size_t pos = 0;
  while (pos < s.size() && isWhite(s[pos])) ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  int64_t value = 0;
  for (; pos < s.size() && isAsciiDigit(s[pos]); ++pos) {
    value = value * 10 + (s[pos] - '0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

namespace {

// Where the integer that toInt reads in the half-width text s ends; 0 when it reads no digit.
size_t integerEnd(const Text& s) {
  size_t pos = 0;
  while (pos < s.size() && isWhite(s[pos])) ++pos;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  const size_t digitsFrom = pos;
  while (pos < s.size() && isAsciiDigit(s[pos])) ++pos;
  return pos > digitsFrom ? pos : 0;
}

// Reads the real at the start of the half-width text s into `number` (strtod's form) and
// returns where it ends; 0 when there is none.
size_t scanDecimal(const Text& s, std::string& number) {
  size_t pos = 0;
  while (pos < s.size() && isWhite(s[pos])) ++pos;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) number.push_back(s[pos++]);
  size_t digits = 0;
  for (; pos < s.size() && isAsciiDigit(s[pos]); ++pos, ++digits) number.push_back(s[pos]);
  if (pos < s.size() && s[pos] == '.') {
    size_t fraction = 0;
    size_t at = pos + 1;
    for (; at < s.size() && isAsciiDigit(s[at]); ++at, ++fraction) {
    }
    // A point belongs to the number only with digits after it: "100." is 100, "1.e5" is 1.
    if (fraction > 0) {
      number.append(s, pos, at - pos);
      digits += fraction;
      pos = at;
    }
  }
  if (digits == 0) return 0;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E' || s[pos] == 'd' || s[pos] == 'D')) {
    size_t at = pos + 1;
    std::string exponent = "e";
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) exponent.push_back(s[at++]);
    size_t start = at;
    for (; at < s.size() && isAsciiDigit(s[at]); ++at) exponent.push_back(s[at]);
    if (at > start) {
      number += exponent;
      pos = at;
    }
  }
  return pos;
}

}  // namespace

double toNumber(TextView t, Encoding encoding) {
  std::string number;
  if (scanDecimal(toHalfWidth(t, encoding), number) == 0) return 0.0;
  return parseDecimal(number.c_str());
}

bool isWholeNumberText(TextView t, bool real, Encoding encoding) {
  const Text s = toHalfWidth(t, encoding);
  std::string number;
  size_t end = real ? scanDecimal(s, number) : integerEnd(s);
  if (end == 0) return false;
  // "100." reads as 100 in both boxes.
  if (end < s.size() && s[end] == '.' && isAsciiDigit(s[end - 1])) ++end;
  while (end < s.size() && isWhite(s[end])) ++end;
  return end == s.size();
}

Text numberToText(double x) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 13);
  return Text(buffer, result.ptr);
}

int32_t integerPart(double x) {
  if (std::isnan(x)) return 0;
  double whole = std::trunc(x);
  if (whole >= 2147483647.0) return INT32_MAX;
  if (whole <= -2147483648.0) return INT32_MIN;
  return int32_t(whole);
}

}  // namespace quorvan
