#include "spill/input_passes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/encoding.h"

namespace quorvan::spill {
namespace {

// Eight bytes at a time, without an early exit, which the compiler turns into wide words.
bool allAscii(TextView bytes) {
  uint64_t high = 0;
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    high |= word;
  }
  for (; at < bytes.size(); ++at) high |= uint64_t(static_cast<unsigned char>(bytes[at]));
  return (high & 0x8080808080808080u) == 0;
}

}  // namespace

bool wholeFileEncoding(platform::InputFile& file, EncodingChoice choice, EncodingChoice& told,
                       std::string& reason) {
  told = choice;
  if (choice != EncodingChoice::Auto) return true;
  // Cut into pieces that end at an ASCII byte, which no UTF-8 sequence spans, the whole file is
  // valid UTF-8 exactly when every piece is.
  std::string data;
  bool first = true;
  bool longer = false;
  bool valid = true;
  bool marked = false;
  for (;;) {
    const size_t kept = data.size();
    data.resize(kept + LineReader::kDefaultBlock);
    const int64_t got = file.read(data.data() + kept, LineReader::kDefaultBlock);
    if (got < 0) {
      reason = file.reason();
      return false;
    }
    data.resize(kept + size_t(got));
    // The mark says UTF-8 whatever follows, and the walk sees it too.
    if (first && TextView(data).starts_with(kUtf8ByteOrderMark)) {
      marked = true;
      break;
    }
    first = false;
    size_t cut = data.size();
    if (got > 0) {
      while (cut > 0 && (data[cut - 1] & 0x80) != 0) --cut;
    }
    // Most files are ASCII block after block: that check costs least and settles them.
    const TextView piece(data.data(), cut);
    if (!allAscii(piece)) {
      if (!holdsUtf8(piece, false)) {
        valid = false;
        break;
      }
      longer = true;
    }
    data.erase(0, cut);
    if (got == 0) break;
  }
  if (!file.rewind()) {
    reason = file.reason();
    return false;
  }
  told = marked            ? EncodingChoice::Auto
         : valid && longer ? EncodingChoice::Utf8
                           : EncodingChoice::Gbk;
  return true;
}

}  // namespace quorvan::spill
