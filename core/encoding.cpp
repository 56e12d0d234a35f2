/*
 * Decides whether a file's bytes are UTF-8 or GBK, and converts text between the two.
 * detectEncoding follows an explicit choice first, then a leading UTF-8 byte order mark, then
 * either a whole-file check the caller already made or holdsUtf8. holdsUtf8 first sets aside a
 * sequence cut off at the end of a partial read, then runs checkUtf8 on the rest.
 */
#include "core/encoding.h"

#include "core/utf8_check.h"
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
    // These second-byte limits reject overlong forms (E0) and surrogates (ED), as UTF-8 requires.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // A lead outside the ranges leaves length 0, so the result is false; a complete sequence is not
  // cut either.
  if (rest.size() >= length) return false;
  for (size_t k = 1; k < rest.size(); ++k) {
    const auto byte = static_cast<unsigned char>(rest[k]);
    if (k == 1 ? byte < low || byte > high : byte < 0x80 || byte > 0xBF) return false;
  }
  return true;
}

}  // namespace

bool holdsUtf8(TextView bytes, bool cutAtEnd) {
  size_t end = bytes.size();
  if (cutAtEnd) {
    // A sequence cut off by the end starts at the last byte, among the last three, that is not
    // a continuation byte.
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
      if ((static_cast<unsigned char>(bytes[bytes.size() - back]) & 0xC0) == 0x80) continue;
      if (startsACutSequence(bytes.substr(bytes.size() - back))) end = bytes.size() - back;
      break;
    }
  }
  const Utf8Check check = checkUtf8(bytes.substr(0, end));
  // When a cut lead was set aside, end is below the size, so even an ASCII-only remainder counts
  // as UTF-8.
  return check.valid && (check.nonAscii || end < bytes.size());
}

FileEncoding detectEncoding(TextView bytes, bool whole, EncodingChoice choice,
                            std::optional<Utf8Check> checked) {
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
  const bool utf8 =
      checked && whole ? checked->valid && checked->nonAscii : holdsUtf8(bytes, !whole);
  return {utf8 ? Encoding::Utf8 : Encoding::Gbk, false};
}

std::optional<Text> convertText(TextView text, Encoding from, Encoding to) {
  // With equal encodings the bytes are copied and not validated.
  if (from == to) return Text(text);
  return from == Encoding::Gbk ? platform::gbkToUtf8(text) : platform::utf8ToGbk(text);
}

const char* encodingName(Encoding encoding) { return encoding == Encoding::Gbk ? "GBK" : "UTF-8"; }

}  // namespace quorvan
