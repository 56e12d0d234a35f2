// The wide UTF-8 check against the sequence walk, and the file's encoding test against a model
// that walks the sequences and tries to complete the one the end cuts off.
#include <cstdlib>
#include <string>

#include "core/encoding.h"
#include "core/utf8_check.h"
#include "fuzz/fuzz_input.h"

using namespace quorvan;

namespace {

bool completesTo(TextView rest) {
  if (rest.empty() || rest.size() > 3) return false;
  for (const char next : {'\x80', '\x90', '\xA0'}) {
    const std::string longer = std::string(rest) + next + "\x80\x80";
    if (utf8SequenceLength(longer, 0) > rest.size()) return true;
  }
  return false;
}

bool holdsUtf8Model(TextView bytes, bool cutAtEnd) {
  bool longer = false;
  for (size_t pos = 0; pos < bytes.size();) {
    if (!isLeadByte(static_cast<unsigned char>(bytes[pos]))) {
      ++pos;
      continue;
    }
    const size_t n = utf8SequenceLength(bytes, pos);
    if (n == 1) return cutAtEnd && completesTo(bytes.substr(pos));
    longer = true;
    pos += n;
  }
  return longer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool cutAtEnd = input.byte() % 2 == 1;
  const TextView bytes = input.rest();
  const Utf8Check wide = checkUtf8(bytes);
  const Utf8Check bySequences = checkUtf8BySequences(bytes);
  if (wide.valid != bySequences.valid) abort();
  if (wide.valid && wide.nonAscii != bySequences.nonAscii) abort();
  if (holdsUtf8(bytes, cutAtEnd) != holdsUtf8Model(bytes, cutAtEnd)) abort();
  return 0;
}
