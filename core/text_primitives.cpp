#include "core/text_primitives.h"

namespace quorvan {
namespace {

// The full-width space U+3000 in each encoding.
constexpr TextView fullWidthSpace(Encoding encoding) {
  return encoding == Encoding::Gbk ? TextView("\xA1\xA1") : TextView("\xE3\x80\x80");
}

// The byte length of the space character at pos, or 0 when no space starts there.
template <class Walk>
[[gnu::always_inline]] inline size_t spaceAt(TextView t, size_t pos) {
  if (t[pos] == ' ') return 1;
  constexpr TextView wide = fullWidthSpace(Walk::encoding);
  if (t.size() - pos >= wide.size() && t[pos] == wide[0] && t[pos + 1] == wide[1] &&
      t.compare(pos, wide.size(), wide) == 0)
    return wide.size();
  return 0;
}

}  // namespace

TextView textLeft(TextView t, int64_t n) {
  if (n <= 0) return {};
  return t.substr(0, size_t(std::min<int64_t>(n, textLength(t))));
}

TextView textRight(TextView t, int64_t n) {
  if (n <= 0) return {};
  size_t take = size_t(std::min<int64_t>(n, textLength(t)));
  return t.substr(t.size() - take);
}

TextView textMid(TextView t, int64_t start, int64_t n) {
  if (start < 1 || start > textLength(t) || n <= 0) return {};
  return t.substr(size_t(start - 1), size_t(std::min<int64_t>(n, textLength(t) - start + 1)));
}

namespace {

// The width of the UTF-8 character of `bytes` bytes at `pos`: its length in GBK, so that a text
// has one width in both encodings. Every character of two or more bytes is two bytes in GBK but
// € and U+F8F5, which code page 936 holds in one byte (0x80, 0xFF).
int64_t utf8CharacterWidth(TextView t, size_t pos, size_t bytes) {
  if (bytes != 3) return bytes == 1 ? 1 : 2;
  const TextView character = t.substr(pos, 3);
  return character == "\xE2\x82\xAC" || character == "\xEF\xA3\xB5" ? 1 : 2;
}

}  // namespace

int64_t textWidth(TextView t, Encoding encoding) {
  if (encoding == Encoding::Gbk) return textLength(t);
  int64_t width = 0;
  for (size_t pos = 0; pos < t.size();) {
    const size_t n = Utf8Walk::length(t, pos);
    width += utf8CharacterWidth(t, pos, n);
    pos += n;
  }
  return width;
}

TextView textMidByWidth(TextView t, int64_t start, int64_t n, Encoding encoding) {
  if (encoding == Encoding::Gbk) return textMid(t, start, n);
  if (start < 1 || n <= 0) return {};
  const int64_t last = start + n - 1;  // the range's last position; 64 bits cannot overflow here
  int64_t position = 1;                // where the character at `pos` begins
  size_t from = TextView::npos;
  size_t to = 0;
  for (size_t pos = 0; pos < t.size() && position <= last;) {
    const size_t bytes = Utf8Walk::length(t, pos);
    const int64_t width = utf8CharacterWidth(t, pos, bytes);
    if (position >= start && position + width - 1 <= last) {
      if (from == TextView::npos) from = pos;
      to = pos + bytes;
    }
    position += width;
    pos += bytes;
  }
  return from == TextView::npos ? TextView() : t.substr(from, to - from);
}

int64_t findText(TextView t, TextView part, Encoding encoding) {
  if (t.empty()) return -1;
  if (part.empty()) return 1;
  // The texts by value: the loop then keeps them in registers.
  return walkIn(encoding, [t, part](auto walk) -> int64_t {
    const size_t at = findAtBoundary(t, part, 0, walk);
    return at == TextView::npos ? -1 : int64_t(at) + 1;
  });
}

std::vector<TextView> splitViews(TextView t, TextView separator, Encoding encoding) {
  std::vector<TextView> pieces;
  splitViewsInto(t, separator, pieces, encoding);
  return pieces;
}

void splitViewsInto(TextView t, TextView separator, std::vector<TextView>& pieces,
                    Encoding encoding) {
  pieces.clear();
  if (t.empty()) return;
  if (separator.empty()) {
    pieces.push_back(t);
    return;
  }
  walkIn(encoding, [&](auto walk) {
    size_t start = 0;
    for (size_t at; (at = findAtBoundary(t, separator, start, walk)) != TextView::npos;
         start = at + separator.size()) {
      pieces.push_back(t.substr(start, at - start));
    }
    if (start < t.size()) pieces.push_back(t.substr(start));
  });
}

std::vector<Text> splitText(TextView t, TextView separator, Encoding encoding) {
  std::vector<Text> pieces;
  for (TextView piece : splitViews(t, separator, encoding)) pieces.emplace_back(piece);
  return pieces;
}

Text replaceSubtext(TextView t, TextView part, TextView replacement, Encoding encoding) {
  if (t.empty() || part.empty()) return Text(t);
  Text result;
  result.reserve(t.size());
  walkIn(encoding, [&](auto walk) {
    size_t pos = 0;
    for (size_t at; (at = findAtBoundary(t, part, pos, walk)) != TextView::npos;
         pos = at + part.size()) {
      result.append(t.substr(pos, at - pos));
      result.append(replacement);
    }
    result.append(t.substr(pos));
  });
  return result;
}

TextView trimBothEnds(TextView t, Encoding encoding) {
  // Most values neither begin nor end with a byte of a space: they are their own trimmed form,
  // found without walking.
  if (t.empty()) return t;
  const TextView wide = fullWidthSpace(encoding);
  if (t.front() != ' ' && t.front() != wide.front() && t.back() != ' ' && t.back() != wide.back())
    return t;
  return walkIn(encoding, [t](auto walk) -> TextView {
    using Walk = decltype(walk);
    size_t begin = 0;
    while (begin < t.size()) {
      const size_t n = spaceAt<Walk>(t, begin);
      if (n == 0) break;
      begin += n;
    }
    if (begin == t.size()) return {};
    // Every space ends in ' ' or the full-width space's last byte: a text ending in any other
    // byte has no spaces at its end, and the character walk that finds where such a run begins
    // is not needed.
    const char last = t.back();
    if (last != ' ' && last != fullWidthSpace(Walk::encoding).back()) return t.substr(begin);
    size_t end = t.size();
    size_t runStart = TextView::npos;  // where the run of spaces reaching the end begins
    for (size_t pos = begin; pos < t.size();) {
      const size_t n = spaceAt<Walk>(t, pos);
      if (n > 0) {
        if (runStart == TextView::npos) runStart = pos;
        pos += n;
      } else {
        runStart = TextView::npos;
        pos += walk.length(t, pos);
      }
    }
    if (runStart != TextView::npos) end = runStart;
    return t.substr(begin, end - begin);
  });
}

Text removeAllSpaces(TextView t, Encoding encoding) {
  Text result;
  result.reserve(t.size());
  walkIn(encoding, [&](auto walk) {
    for (size_t pos = 0; pos < t.size();) {
      size_t n = spaceAt<decltype(walk)>(t, pos);
      if (n > 0) {
        pos += n;
        continue;
      }
      n = walk.length(t, pos);
      result.append(t.substr(pos, n));
      pos += n;
    }
  });
  return result;
}

Text toUpperCase(TextView t, Encoding encoding) {
  Text result(t);
  walkIn(encoding, [&](auto walk) {
    for (size_t pos = 0; pos < result.size();) {
      const size_t n = walk.length(result, pos);
      if (n == 1 && result[pos] >= 'a' && result[pos] <= 'z') result[pos] = char(result[pos] - 32);
      pos += n;
    }
  });
  return result;
}

}  // namespace quorvan
