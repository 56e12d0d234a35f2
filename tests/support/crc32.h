#pragma once
// CRC-32 (IEEE 802.3) and texts forged to have a chosen CRC-32: inputs that once all fell into
// one bucket of the duplicate table.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvan::testing {

inline constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t k = 0; k < 256; ++k) {
    uint32_t value = k;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    table[k] = value;
  }
  return table;
}();

inline uint32_t crcRegister(std::string_view text, uint32_t value = 0xFFFFFFFFu) {
  for (char c : text) value = (value >> 8) ^ kCrcTable[(value ^ uint8_t(c)) & 0xFF];
  return value;
}

inline uint32_t crc32(std::string_view text) { return ~crcRegister(text); }

// `prefix` followed by the four bytes that make its CRC-32 `target`. The table's top bytes are
// all different, so the table entries of the four steps can be read back from the target.
inline std::string withCrc32(std::string prefix, uint32_t target) {
  uint8_t index[4];
  uint32_t known = ~target;
  for (int step = 3; step >= 0; --step) {
    for (uint32_t j = 0; j < 256; ++j) {
      if ((kCrcTable[j] >> 24) == (known >> 24)) {
        index[step] = uint8_t(j);
        known = (known ^ kCrcTable[j]) << 8;
        break;
      }
    }
  }
  uint32_t value = crcRegister(prefix);
  for (uint8_t i : index) {
    prefix.push_back(char(uint8_t((value ^ i) & 0xFF)));
    value = (value >> 8) ^ kCrcTable[i];
  }
  return prefix;
}

}  // namespace quorvan::testing
