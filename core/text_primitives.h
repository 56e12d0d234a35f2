#pragma once
// The text primitives every operation is written in. Pure functions, safe on any thread.
//
// `splitText`, `findText`, `replaceSubtext`, `toUpperCase` and the space functions walk along
// the character boundaries of the given encoding, so a byte inside a character is never taken
// for a character of its own; `textLeft`, `textRight` and `textMid` count plain bytes.
// Positions are 1-based.
#include <cstdint>
#include <vector>

#include "core/text.h"

namespace quorvan {

// ASCII digits and letters. Callers judge single-byte characters with them, never the bytes of
// a longer character (a GBK trail byte can carry an ASCII code).
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline int64_t textLength(TextView t) { return int64_t(t.size()); }
TextView textLeft(TextView t, int64_t n);
TextView textRight(TextView t, int64_t n);
TextView textMid(TextView t, int64_t start, int64_t n);

// Lengths and positions as the data filter counts them: in GBK bytes; in UTF-8 each character
// counts as many as its GBK form would (one for a single byte, € and U+F8F5, two for any other),
// so a UTF-8 file filters as its GBK form does. textMidByWidth keeps only whole characters:
// one that starts before `start` or ends after the range is left out.
int64_t textWidth(TextView t, Encoding encoding);
TextView textMidByWidth(TextView t, int64_t start, int64_t n, Encoding encoding);

// 1-based position of the first occurrence of `part` starting at a character boundary; -1 when
// there is none. The empty part is found at 1 in a non-empty text, and not in the empty text.
int64_t findText(TextView t, TextView part, Encoding encoding);

// The pieces of t between separators: none for the empty t; t itself for an empty separator;
// an empty rest after the last separator adds nothing. The views look into t.
std::vector<TextView> splitViews(TextView t, TextView separator, Encoding encoding);
// The same pieces into `pieces` (cleared first), so a loop over many lines reuses one vector.
void splitViewsInto(TextView t, TextView separator, std::vector<TextView>& pieces,
                    Encoding encoding);
std::vector<Text> splitText(TextView t, TextView separator, Encoding encoding);

// Every occurrence of part, left to right without overlap, replaced; the replacement is never
// searched again.
Text replaceSubtext(TextView t, TextView part, TextView replacement, Encoding encoding);

// Spaces are 0x20 and the full-width space U+3000 (A1 A1 in GBK, E3 80 80 in UTF-8).
TextView trimBothEnds(TextView t, Encoding encoding);
Text removeAllSpaces(TextView t, Encoding encoding);
Text toUpperCase(TextView t, Encoding encoding);

}  // namespace quorvan
