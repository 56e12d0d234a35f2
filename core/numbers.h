#pragma once
// Reading numbers from texts and writing them back. Pure functions, safe on any thread.
#include <concepts>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace quorvan {

// Full-width ASCII forms (A3 A1 ... A3 FE in GBK), the full-width space, tilde and the two
// asterisk forms turned into their ASCII equals; every other character unchanged. A UTF-8 text
// turns the same characters as its GBK form would.
Text toHalfWidth(TextView t, Encoding encoding);

// A base-10 integer from the start of t (after toHalfWidth): white space, sign, digits;
// 0 when there are none; saturated at the 32-bit bounds.
// Numbers within this distance of each other count as equal: in the column sort's comparison
// and in the data filter's number conditions.
inline constexpr double kNumberTolerance = 1e-7;

int32_t toInt(TextView t, Encoding encoding);

// A decimal real from the start of t (after toHalfWidth): [sign] digits [. digits] [exponent
// e/E/d/D]; a leading "." is allowed; 0 when there is none. No hexadecimal, inf or nan.
double toNumber(TextView t, Encoding encoding);

// True when toNumber (`real`) or toInt reads the whole of t: nothing but white space is left
// after the number, or a point right after its digits ("100."). Lets a front end refuse a
// typing error that the engine would read as a shorter number.
bool isWholeNumberText(TextView t, bool real, Encoding encoding);

// Decimal digits with a leading "-" when negative.
template <std::integral Integer>
Text numberToText(Integer n) {
  return std::to_string(n);
}
// The "%.13g" form (C locale).
Text numberToText(double x);

// The integer part of x, truncated toward zero, as a 32-bit integer (saturated; 0 for NaN).
int32_t integerPart(double x);

}  // namespace quorvan
