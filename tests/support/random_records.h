#pragma once
// Random records from a fixed seed, for the tests (and the fuzz target) that compare two paths
// on many lines: fields joined by commas, each a word drawn from a list with, at times, a number
// after it, so that keys repeat as often as the lists and ranges make them.
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace quorvan::testing {

// One field: a word drawn from `words` (none: no word), then, when `numbers` is not 0, a number
// drawn below it plus `offset`, one time in `numberOneIn`.
struct RandomField {
  std::span<const std::string_view> words = {};
  uint32_t numbers = 0;
  int64_t offset = 0;
  uint32_t numberOneIn = 1;
};

// A record: its fields, then up to `moreFields` more like its last one (as many as drawn for
// each line); each line ends in one of `ends`, drawn (none: "\n").
struct RandomRecordShape {
  std::span<const RandomField> fields;
  uint32_t moreFields = 0;
  std::span<const std::string_view> ends = {};
};

inline std::string randomRecords(int lines, uint32_t seed, const RandomRecordShape& shape) {
  std::mt19937 random(seed);
  std::string text;
  const auto field = [&](const RandomField& f) {
    if (!f.words.empty()) text += f.words[random() % f.words.size()];
    if (f.numbers > 0 && random() % f.numberOneIn == 0)
      text += std::to_string(int64_t(random() % f.numbers) + f.offset);
  };
  for (int i = 0; i < lines; ++i) {
    for (size_t f = 0; f < shape.fields.size(); ++f) {
      if (f > 0) text += ',';
      field(shape.fields[f]);
    }
    const uint32_t more = shape.moreFields > 0 ? random() % (shape.moreFields + 1) : 0;
    for (uint32_t m = 0; m < more; ++m) {
      text += ',';
      field(shape.fields.back());
    }
    text += shape.ends.empty() ? std::string_view("\n") : shape.ends[random() % shape.ends.size()];
  }
  return text;
}

}  // namespace quorvan::testing
