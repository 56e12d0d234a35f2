#pragma once
// Text: the byte strings the engine works on.
//
// Lines and data texts are bytes in the working lines' encoding (below); `Text` owns its bytes;
// `TextView` looks at bytes owned elsewhere (a line of a LineList, a column of a line).
// Lengths and positions count bytes; the empty text and an absent text are the same value.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvan {

using Text = std::string;
using TextView = std::string_view;

// The GBK form of a UTF-8 literal of the program (captions, messages, form texts). Such a
// literal always converts; a failure is a programming error and aborts.
Text gbk(std::string_view utf8Literal);

// How the bytes of the working lines form characters. Every data text (a line, a column, a
// delimiter, a find text) is in the working lines' encoding; the program's own messages, control
// texts that are not data, and paths stay GBK.
//   Gbk: a byte from 0x81 to 0xFE and the byte after it form one character; 0x80 (€) and 0xFF
//        are characters of one byte, as the conversion to and from GBK takes them.
//   Utf8: a valid UTF-8 sequence is one character; any other byte is a character of its own, so
//         bytes that are not UTF-8 pass through unchanged.
enum class Encoding : unsigned char { Gbk, Utf8 };

// A byte from 0x80 on: never a character of ASCII. In UTF-8 it starts or continues a longer
// sequence; in GBK it is a lead byte (isGbkLeadByte) or a character of one byte.
inline bool isLeadByte(unsigned char byte) { return byte >= 0x80; }

// A GBK lead byte: it and the byte after it form one character. 0x80 and 0xFF lead nothing:
// code page 936 gives them a character of their own (€, U+F8F5), and a walk that took them as
// lead bytes would swallow the delimiter after a € converted from UTF-8 or typed.
inline bool isGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The length of the valid UTF-8 sequence of two or more bytes at `pos`, or 1.
inline size_t utf8SequenceLength(TextView t, size_t pos) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(t[pos + k]); };
  const auto follows = [&](size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return pos + k < t.size() && at(k) >= low && at(k) <= high;
  };
  const unsigned char lead = at(0);
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const bool second = lead == 0xE0   ? follows(1, 0xA0)
                        : lead == 0xED ? follows(1, 0x80, 0x9F)
                                       : follows(1);
    return second && follows(2) ? 3 : 1;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const bool second = lead == 0xF0   ? follows(1, 0x90)
                        : lead == 0xF4 ? follows(1, 0x80, 0x8F)
                                       : follows(1);
    return second && follows(2) && follows(3) ? 4 : 1;
  }
  return 1;
}

// The character walks of the two encodings as types: a loop written over `Walk::length` (see
// walkIn) is compiled once for each encoding, so the GBK loop is exactly as tight as it was
// before there was a second encoding.
struct GbkWalk {
  static constexpr Encoding encoding = Encoding::Gbk;
  static size_t length(TextView t, size_t pos) {
    return isGbkLeadByte(static_cast<unsigned char>(t[pos])) && pos + 1 < t.size() ? 2 : 1;
  }
};
struct Utf8Walk {
  static constexpr Encoding encoding = Encoding::Utf8;
  static size_t length(TextView t, size_t pos) {
    return isLeadByte(static_cast<unsigned char>(t[pos])) ? utf8SequenceLength(t, pos) : 1;
  }
};

// Calls body(GbkWalk{}) or body(Utf8Walk{}) as `encoding` says.
template <class Body>
decltype(auto) walkIn(Encoding encoding, Body&& body) {
  return encoding == Encoding::Gbk ? body(GbkWalk{}) : body(Utf8Walk{});
}

// The first position at or after `pos` whose byte is `first` or a lead byte, or t.size(). Each
// byte before it is a character of its own in both encodings, and not `first`. Eight bytes at a
// time: most texts searched are plain ASCII.
inline size_t nextStop(TextView t, size_t pos, char first) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t pattern = kOnes * static_cast<unsigned char>(first);
  for (; t.size() - pos >= 8; pos += 8) {
    uint64_t word;
    std::memcpy(&word, t.data() + pos, 8);
    const uint64_t x = word ^ pattern;
    // High bits of lead bytes, and of bytes equal to `first` (x's zero bytes): a borrow can
    // mark a byte above a zero byte falsely, never the lowest one marked.
    const uint64_t stops = (word | ((x - kOnes) & ~x)) & kHighs;
    if (stops != 0) return pos + size_t(std::countr_zero(stops)) / 8;
  }
  for (; pos < t.size(); ++pos) {
    if (t[pos] == first || isLeadByte(static_cast<unsigned char>(t[pos]))) return pos;
  }
  return pos;
}

// Where `part` (not empty) next stands in `t` at a character boundary, from the boundary `pos`
// on; TextView::npos when nowhere. A part inside a character (after a lead byte) is not found.
// The walk jumps over runs of plain bytes (nextStop): a match can only begin at `part`'s first
// byte.
template <class Walk>
size_t findAtBoundary(TextView t, TextView part, size_t pos, Walk walk) {
  const char first = part[0];
  // The UTF-8 walk steps over continuation bytes (0x80 to 0xBF) only: every other byte starts a
  // character, and a part that begins with one is found wherever it stands.
  if constexpr (Walk::encoding == Encoding::Utf8) {
    if ((static_cast<unsigned char>(first) & 0xC0) != 0x80) return t.find(part, pos);
  }
  while (t.size() - pos >= part.size()) {
    // At a lead byte there is nothing to jump over: text of double-byte characters walks on.
    if (!isLeadByte(static_cast<unsigned char>(t[pos]))) {
      pos = nextStop(t, pos, first);
      if (t.size() - pos < part.size()) break;
    }
    if (t[pos] == first && std::memcmp(t.data() + pos, part.data(), part.size()) == 0) return pos;
    pos += walk.length(t, pos);
  }
  return TextView::npos;
}

// The number of bytes of the character that starts at `pos` of `t`: 1 for an ASCII byte; in
// GBK 2 for a lead byte (1 at the very end, and for 0x80 and 0xFF); in UTF-8 the length of a valid
// sequence, else 1.
inline size_t characterLength(TextView t, size_t pos, Encoding encoding) {
  return encoding == Encoding::Gbk ? GbkWalk::length(t, pos) : Utf8Walk::length(t, pos);
}

}  // namespace quorvan
