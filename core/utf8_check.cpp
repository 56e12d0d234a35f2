#include "core/utf8_check.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#define QUORVAN_WIDE_UTF8_CHECK 1
#include <immintrin.h>
#endif

namespace quorvan {

Utf8Check checkUtf8BySequences(TextView bytes) {
  Utf8Check result;
  size_t pos = 0;
  const size_t size = bytes.size();
  while (pos < size) {
    // Runs of ASCII are the common case in every file.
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
    if (n == 1) return {false, true};
    result.nonAscii = true;
    pos += n;
  }
  return result;
}

#if defined(QUORVAN_WIDE_UTF8_CHECK)
namespace {

// The check of Keiser and Lemire ("Validating UTF-8 in less than one instruction per byte",
// 2021) on 32 bytes at a time. Each pair (previous byte, byte) is looked up three times, by the
// previous byte's high nibble, its low nibble and the byte's high nibble; each look-up gives the
// errors the pair may be, and an error bit left in all three is a fault.
constexpr uint8_t kTooShort = 1 << 0;      // a lead byte followed by ASCII or another lead
constexpr uint8_t kTooLong = 1 << 1;       // ASCII followed by a continuation byte
constexpr uint8_t kOverlong3 = 1 << 2;     // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;      // F4 90..BF; F5..FF 90..BF
constexpr uint8_t kSurrogate = 1 << 4;     // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;     // C0 or C1 followed by a continuation byte
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
// Two continuation bytes: a fault unless the byte is the third or fourth of a sequence, which
// is told apart afterwards from the bytes two and three back.
constexpr uint8_t kTwoContinuations = 1 << 7;
// The faults that the previous byte's low nibble has no say in.
constexpr uint8_t kAnyLow = kTooShort | kTooLong | kTwoContinuations;
constexpr uint8_t kHighFour = kTooLarge | kTooLarge1000;

alignas(16) constexpr uint8_t kByte1High[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,  // ASCII
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,                                   // 8_..B_
    kTooShort | kOverlong2,                              // C_
    kTooShort,                                           // D_
    kTooShort | kOverlong3 | kSurrogate,                 // E_
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,  // F_
};
alignas(16) constexpr uint8_t kByte1Low[16] = {
    kAnyLow | kOverlong3 | kOverlong2 | kOverlong4,  // _0
    kAnyLow | kOverlong2,                            // _1
    kAnyLow,
    kAnyLow,
    kAnyLow | kTooLarge,  // _4
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
    kAnyLow | kHighFour | kSurrogate,  // _D
    kAnyLow | kHighFour,
    kAnyLow | kHighFour,
};
constexpr uint8_t kContinuation = kTooLong | kOverlong2 | kTwoContinuations;
alignas(16) constexpr uint8_t kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4,  // 8_
    kContinuation | kOverlong3 | kTooLarge,                   // 9_
    kContinuation | kSurrogate | kTooLarge,                   // A_
    kContinuation | kSurrogate | kTooLarge,                   // B_
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
};
// A block whose last three bytes start a sequence longer than what is left of the block:
// a byte over the limit at its place is such a start.
alignas(32) constexpr uint8_t kCompleteLimit[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF,
};

#define QUORVAN_WIDE __attribute__((target("avx2")))

QUORVAN_WIDE inline __m256i bothLanes(const uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

// Bytes `back` places earlier, the last bytes of `previous` coming in at the front.
template <int back>
QUORVAN_WIDE inline __m256i earlier(__m256i input, __m256i previous) {
  // The previous block's high half and this block's low half, so that the byte shift can cross
  // the middle of the register.
  const __m256i straddle = _mm256_permute2x128_si256(previous, input, 0x21);
  return _mm256_alignr_epi8(input, straddle, 16 - back);
}

QUORVAN_WIDE inline __m256i highNibbles(__m256i bytes) {
  return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

struct WideState {
  __m256i previous;
  __m256i error;
  __m256i incomplete;  // the previous block ended inside a sequence
  bool nonAscii;
};

QUORVAN_WIDE inline void checkBlock(WideState& state, __m256i input) {
  if (_mm256_movemask_epi8(input) == 0) {
    state.error = _mm256_or_si256(state.error, state.incomplete);
    state.incomplete = _mm256_setzero_si256();
    state.previous = input;
    return;
  }
  state.nonAscii = true;
  const __m256i previous1 = earlier<1>(input, state.previous);
  const __m256i low1 = _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F));
  const __m256i faults = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(bothLanes(kByte1High), highNibbles(previous1)),
                       _mm256_shuffle_epi8(bothLanes(kByte1Low), low1)),
      _mm256_shuffle_epi8(bothLanes(kByte2High), highNibbles(input)));
  // Where two continuation bytes are right: two bytes after a lead of three or four bytes
  // (E0 and up), three after a lead of four (F0 and up). The saturating subtraction leaves the
  // high bit set exactly there.
  const __m256i third = _mm256_subs_epu8(earlier<2>(input, state.previous), _mm256_set1_epi8(0x60));
  const __m256i fourth =
      _mm256_subs_epu8(earlier<3>(input, state.previous), _mm256_set1_epi8(0x70));
  const __m256i expected =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  state.error = _mm256_or_si256(state.error, _mm256_xor_si256(expected, faults));
  state.incomplete =
      _mm256_subs_epu8(input, _mm256_load_si256(reinterpret_cast<const __m256i*>(kCompleteLimit)));
  state.previous = input;
}

QUORVAN_WIDE Utf8Check checkUtf8Wide(TextView bytes) {
  const char* data = bytes.data();
  const size_t size = bytes.size();
  WideState state{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), false};
  size_t pos = 0;
  for (; pos + 32 <= size; pos += 32) {
    checkBlock(state, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos)));
    // A GBK file fails within its first lines: stop there rather than read it all.
    if (pos % 2048 == 0 && !_mm256_testz_si256(state.error, state.error)) return {false, true};
  }
  if (pos < size) {
    // The rest padded with zero bytes, which end any sequence cut short as ASCII would.
    alignas(32) char last[32] = {};
    std::memcpy(last, data + pos, size - pos);
    checkBlock(state, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
  }
  state.error = _mm256_or_si256(state.error, state.incomplete);
  if (!_mm256_testz_si256(state.error, state.error)) return {false, true};
  return {true, state.nonAscii};
}

bool avx2Here() {
  static const bool here = __builtin_cpu_supports("avx2");
  return here;
}

}  // namespace

bool hasWideUtf8Check() { return avx2Here(); }

Utf8Check checkUtf8(TextView bytes) {
  return avx2Here() ? checkUtf8Wide(bytes) : checkUtf8BySequences(bytes);
}

#else

bool hasWideUtf8Check() { return false; }

Utf8Check checkUtf8(TextView bytes) { return checkUtf8BySequences(bytes); }

#endif

void Utf8Scan::advance(TextView text) {
  // A text found invalid stays so: the rest is not looked at.
  if (!result_.valid || text.size() <= checked_) return;
  size_t end = text.size();
  // A sequence the end may have cut starts at the last byte, among the last three, that is no
  // continuation byte; a lead byte there whose sequence is longer waits.
  for (size_t back = 1; back <= 3 && back <= text.size() - checked_; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) end = text.size() - back;
    break;
  }
  checkUpTo(text, end);
}

Utf8Check Utf8Scan::finish(TextView text) {
  if (result_.valid && checked_ < text.size()) checkUpTo(text, text.size());
  return result_;
}

void Utf8Scan::checkUpTo(TextView text, size_t end) {
  const Utf8Check piece = checkUtf8(text.substr(checked_, end - checked_));
  result_.valid = piece.valid;
  result_.nonAscii = result_.nonAscii || piece.nonAscii;
  checked_ = end;
}

}  // namespace quorvan
