/*
 * Turns raw path bytes into text for display. walkShown steps through the bytes with ICU's U8_NEXT
 * and sends each printable character to one callback, and each byte of a control character or
 * ill-formed sequence to another. shownFileName keeps the characters as UTF-8 and writes the other
 * bytes as \xHH. fileNameInMessage re-encodes the characters for a GBK message. An atomic flag
 * decides whether the path helpers convert paths or pass them through.
 */
#include "platform/file_names.h"

#include <unicode/utf8.h>

#include <atomic>
#include <cstdio>

#include "platform/gbk.h"

namespace quorvan::platform {
namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char hex[5];
    // The buffer of five holds the backslash, "x", two digits and NUL, so byte 0xC3 becomes the
    // four characters \xC3.
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    out += hex;
  }
}

// Calls onCharacter(utf8Bytes) for each character the name shows and onEscaped(bytes) for
// each byte shown escaped.
template <class OnCharacter, class OnEscaped>
void walkShown(std::string_view path, OnCharacter&& onCharacter, OnEscaped&& onEscaped) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(path.data());
  const auto size = int32_t(path.size());
  for (int32_t pos = 0; pos < size;) {
    const int32_t start = pos;
    UChar32 c;
    U8_NEXT(bytes, pos, size, c);
    // U8_NEXT takes one byte when the bytes there are no well-formed sequence.
    if (c < 0 || c < 0x20 || c == 0x7F) {
      for (int32_t k = start; k < pos; ++k) onEscaped(path.substr(size_t(k), 1));
    } else {
      onCharacter(path.substr(size_t(start), size_t(pos - start)));
    }
  }
}

// Atomic because any thread may read it while start-up code sets it.
std::atomic<bool> systemBytes = false;

}  // namespace

void takePathsAsSystemBytes(bool enabled) { systemBytes = enabled; }

bool pathsAreSystemBytes() { return systemBytes; }

std::string pathInMessage(std::string_view path) {
  return systemBytes ? fileNameInMessage(path) : std::string(path);
}

std::string pathFromGbkText(std::string_view gbkText) {
  return systemBytes ? gbkToUtf8Lossy(gbkText) : std::string(gbkText);
}

std::string shownFileName(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  walkShown(
      path, [&out](std::string_view character) { out += character; },
      [&out](std::string_view byte) { appendEscaped(out, byte); });
  return out;
}

std::string fileNameInMessage(std::string_view path) {
  std::string out;
  walkShown(
      path,
      [&out](std::string_view character) {
        if (const auto inGbk = utf8ToGbk(character)) {
          out += *inGbk;
        } else if (const auto wide = utf8ToGb18030(character); wide && wide->size() == 4) {
          out += *wide;
        } else {
          appendEscaped(out, character);
        }
      },
      [&out](std::string_view byte) { appendEscaped(out, byte); });
  return out;
}

}  // namespace quorvan::platform
