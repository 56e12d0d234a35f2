#pragma once
// The one-byte text of a character code taken modulo 256 (the empty text for 0): how tests
// spell single bytes.
#include <cstdint>

#include "core/text.h"

namespace quorvan::testing {

inline Text charFromCode(int64_t code) {
  auto byte = static_cast<unsigned char>(((code % 256) + 256) % 256);
  if (byte == 0) return Text();
  return Text(1, char(byte));
}

}  // namespace quorvan::testing
