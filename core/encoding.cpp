#include "core/encoding.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gbk.h"

namespace quorvan {
namespace {

// Whether `rest`, which ends the bytes looked at, is the start of a valid sequence that the end
// cut off.
bool startsACutSequence(TextView rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (rest.size() >= length) return false;
  for (size_t k = 1; k < rest.size(); ++k) {
    const auto byte = static_cast<unsigned char>(rest[k]);
    if (k == 1 ? byte < low || byte > high : byte < 0x80 || byte > 0xBF) return false;
  }
  return true;
}

}  // namespace

bool holdsUtf8(TextView bytes, bool cutAtEnd) {
  bool longer = false;
  size_t pos = 0;
  const size_t size = bytes.size();
  while (pos < size) {
    // Runs of ASCII are the common case in every file: 32 bytes at a time, since a file of
    // ASCII only is looked at whole.
#if defined(__SSE2__)
    if (size - pos >= 32) {
      const auto* at = reinterpret_cast<const __m128i*>(bytes.data() + pos);
      const __m128i both = _mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1));
      if (_mm_movemask_epi8(both) == 0) {
        pos += 32;
        continue;
      }
    }
#endif
    if (size - pos >= 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + pos, 8);
      if ((word & 0x8080808080808080u) == 0) {
        pos += 8;
        continue;
      }
    }
    if (!isLeadByte(static_cast<unsigned char>(bytes[pos]))) {
      ++pos;
      continue;
    }
    const size_t n = utf8SequenceLength(bytes, pos);
    if (n == 1) return cutAtEnd && startsACutSequence(bytes.substr(pos));
    longer = true;
    pos += n;
  }
  return longer;
}

FileEncoding detectEncoding(TextView bytes, bool whole, EncodingChoice choice) {
  const bool marked = bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
  switch (choice) {
    case EncodingChoice::Gbk:
      return {Encoding::Gbk, false};
    case EncodingChoice::Utf8:
      return {Encoding::Utf8, marked};
    case EncodingChoice::Auto:
      break;
  }
  if (marked) return {Encoding::Utf8, true};
  return {holdsUtf8(bytes, !whole) ? Encoding::Utf8 : Encoding::Gbk, false};
}

std::optional<Text> convertText(TextView text, Encoding from, Encoding to) {
  if (from == to) return Text(text);
  return from == Encoding::Gbk ? platform::gbkToUtf8(text) : platform::utf8ToGbk(text);
}

const char* encodingName(Encoding encoding) { return encoding == Encoding::Gbk ? "GBK" : "UTF-8"; }

}  // namespace quorvan
