// The character filters and classes against a reading by whole characters: a double-byte
// character (or a lone lead byte at the end) is never a letter, a digit or "@".
#include <cstdlib>

#include "core/text.h"
#include "fuzz/fuzz_input.h"
#include "ops/filter_lines.h"
#include "ops/strip_characters.h"

using namespace quorvan;

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

template <class Keep>
Text keepCharacters(TextView t, Keep keep) {
  Text out;
  for (size_t i = 0; i < t.size();) {
    // A GBK lead byte (0x81 to 0xFE) takes the next byte; 0x80 and 0xFF are one byte.
    const auto c = static_cast<unsigned char>(t[i]);
    size_t n = c >= 0x81 && c <= 0xFE && i + 1 < t.size() ? 2 : 1;
    bool single = n == 1 && static_cast<unsigned char>(t[i]) < 0x80;
    if (keep(single, t[i])) out.append(t.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const TextView value = input.rest();
  const Text kept = keepAlphanumericAndAt(value, Encoding::Gbk);
  if (kept != keepCharacters(
                  value, [](bool s, char c) { return s && (letter(c) || digit(c) || c == '@'); }))
    abort();
  const Text noLetters = removeLetterBytes(value, Encoding::Gbk);
  if (noLetters != keepCharacters(value, [](bool s, char c) { return !(s && letter(c)); })) abort();
  const Text noDigits = removeDigitBytes(value, Encoding::Gbk);
  if (noDigits != keepCharacters(value, [](bool s, char c) { return !(s && digit(c)); })) abort();

  // Filtering again changes nothing.
  if (keepAlphanumericAndAt(kept, Encoding::Gbk) != kept ||
      removeLetterBytes(noLetters, Encoding::Gbk) != noLetters ||
      removeDigitBytes(noDigits, Encoding::Gbk) != noDigits)
    abort();

  const bool hasDigit =
      keepCharacters(value, [](bool s, char c) { return s && digit(c); }).size() > 0;
  const bool hasLetter =
      keepCharacters(value, [](bool s, char c) { return s && letter(c); }).size() > 0;
  const bool hasOther = keepCharacters(value, [](bool s, char c) {
                          return !(s && (letter(c) || digit(c)));
                        }).size() > 0;
  if (containsDigit(value, Encoding::Gbk) != hasDigit ||
      containsLetter(value, Encoding::Gbk) != hasLetter ||
      containsNonAlphanumeric(value, Encoding::Gbk) != hasOther)
    abort();
  return 0;
}
