#pragma once
// The SIZE of --memory: bytes, with K, M, G or T (powers of 1024), or N% of the machine's memory.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvan::cli {

// The size in bytes, or nothing when the text is not a size (or is 0). `total`: what 100% is.
std::optional<uint64_t> parseMemorySize(std::string_view text, uint64_t total);

}  // namespace quorvan::cli
