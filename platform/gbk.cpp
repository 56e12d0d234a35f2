/*
 * Converts between GBK, GB18030 and UTF-8 through ICU, pivoting through UTF-16 in convert(). Each
 * thread lazily opens its own converters and resets them before every use. The strict converters
 * stop on any undecodable or unmappable sequence, which makes convert() return nothing. The lossy
 * decoder walks the bytes itself. It hands runs of plain GBK to a lenient converter and four-byte
 * GB18030 sequences to the GB18030 one.
 */
#include "platform/gbk.h"

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

namespace quorvan::platform {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters are not thread-safe; each thread keeps its own pair.
UConverter* openConverter(const char* name, bool strict) {
  // A converter that cannot be opened comes back null, and convert() then fails for any non-empty
  // input.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &status);
  if (U_FAILURE(status)) return nullptr;
  // Stop callbacks turn bad input into a failing status instead of a substitution character.
  if (strict) {
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  return c;
}

UConverter* gbkConverter(bool strict) {
  thread_local Converter strictOne(openConverter("windows-936-2000", true));
  thread_local Converter lenientOne(openConverter("windows-936-2000", false));
  UConverter* c = strict ? strictOne.get() : lenientOne.get();
  // Clears any state a conversion that stopped midway left in this thread's converter.
  if (c) ucnv_reset(c);
  return c;
}

UConverter* gb18030Converter() {
  thread_local Converter one(openConverter("gb18030", true));
  if (one) ucnv_reset(one.get());
  return one.get();
}

bool isGbLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool isDigit(unsigned char byte) { return byte >= 0x30 && byte <= 0x39; }

// Whether a four-byte GB18030 sequence starts at `pos`.
bool fourByteAt(std::string_view text, size_t pos) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  // The length test comes first, so the lambda never reads past the end.
  return pos + 4 <= text.size() && isGbLead(at(0)) && isDigit(at(1)) && isGbLead(at(2)) &&
         isDigit(at(3));
}

UConverter* utf8Converter() {
  thread_local Converter one(openConverter("UTF-8", true));
  if (one) ucnv_reset(one.get());
  return one.get();
}

std::optional<std::string> convert(UConverter* to, UConverter* from, std::string_view in) {
  if (in.empty()) return std::string();
  if (!to || !from) return std::nullopt;
  // Two output bytes per input byte is enough for GBK to UTF-8, since two GBK bytes become at most
  // three. The extra 16 covers short inputs.
  std::string out(in.size() * 2 + 16, '\0');
  std::vector<UChar> pivot(1024);
  UChar* pivotSource = pivot.data();
  UChar* pivotTarget = pivot.data();
  const char* source = in.data();
  char* target = out.data();
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    // reset is false, so after an overflow the next call resumes with the advanced source pointer
    // and the pivot left as it was. flush is true because the input is complete.
    ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, in.data() + in.size(),
                   pivot.data(), &pivotSource, &pivotTarget, pivot.data() + pivot.size(), false,
                   true, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      size_t used = target - out.data();
      // The offset is kept because resizing may move the buffer.
      out.resize(out.size() * 2);
      target = out.data() + used;
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(target - out.data());
    return out;
  }
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
  return convert(utf8Converter(), gbkConverter(true), gbk);
}

std::string gbkToUtf8Lossy(std::string_view gbk) {
  std::string out;
  // Runs of GBK between the four-byte sequences, found by the GBK walk (a trail byte is never
  // taken for a lead).
  size_t runStart = 0;
  size_t pos = 0;
  while (pos < gbk.size()) {
    if (!isGbLead(static_cast<unsigned char>(gbk[pos]))) {
      ++pos;
      continue;
    }
    if (!fourByteAt(gbk, pos)) {
      // A lead byte not starting a four-byte sequence is taken with its trail byte. In the bytes
      // 41 81 30 81 30 42, position 1 starts a four-byte sequence. The run "41" is converted, then
      // the four bytes, then the tail "42".
      pos += 2;
      continue;
    }
    out += convert(utf8Converter(), gbkConverter(false), gbk.substr(runStart, pos - runStart))
               .value_or(std::string());
    // A four-byte sequence GB18030 rejects becomes U+FFFD.
    out += convert(utf8Converter(), gb18030Converter(), gbk.substr(pos, 4)).value_or("\uFFFD");
    pos += 4;
    runStart = pos;
  }
  if (runStart < gbk.size()) {
    out +=
        convert(utf8Converter(), gbkConverter(false), gbk.substr(runStart)).value_or(std::string());
  }
  return out;
}

std::optional<std::string> utf8ToGb18030(std::string_view utf8) {
  return convert(gb18030Converter(), utf8Converter(), utf8);
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
  return convert(gbkConverter(true), utf8Converter(), utf8);
}

}  // namespace quorvan::platform
