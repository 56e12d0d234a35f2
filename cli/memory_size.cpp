/*
 * Reads a --memory size: a positive decimal count, then either % of `total` or one optional
 * binary-unit letter (B, K, M, G, T), applied as a left shift.
 */
#include "cli/memory_size.h"

#include <algorithm>
#include <charconv>

namespace quorvan::cli {

std::optional<uint64_t> parseMemorySize(std::string_view text, uint64_t total) {
  uint64_t value = 0;
  const char* const end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest == text.data() || value == 0) return std::nullopt;
  const std::string_view suffix(rest, size_t(end - rest));
  if (suffix == "%") {
    if (value > 100) return std::nullopt;
    // Divides before multiplying: 50% of 1000 is 10 × 50 = 500, and any percent of under 100 bytes
    // gives 0, raised to 1.
    return std::max<uint64_t>(total / 100 * value, 1);
  }
  int shift = 0;
  if (suffix.empty() || suffix == "b" || suffix == "B") {
    shift = 0;
  } else if (suffix.size() == 1) {
    switch (suffix[0]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      case 't':
      case 'T':
        shift = 40;
        break;
      default:
        return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  // With T (shift 40), anything above 16777215 would lose high bits and is refused.
  if (shift > 0 && value > (UINT64_MAX >> shift)) return std::nullopt;
  return value << shift;
}

}  // namespace quorvan::cli
