// LineList::moveLinesTo, the walk of every job that removes lines, against a plain split of
// copies: the moved lines follow the target's own lines in order, the others close up in
// order, no byte is copied, and the texts outlive the list they came from. The lines of the
// input may be repeated many times (sharing their bytes), so that long walks give back the
// pages of handles they leave behind.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/line_list.h"
#include "fuzz/fuzz_input.h"

using namespace quorvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  // Up to about 1.3 million handles: a huge page of handles holds 262,144.
  const size_t repeats = input.byte() < 224 ? 1 : size_t(input.byte()) * 4 + 1;
  const TextView pattern = input.piece(16);
  std::vector<std::string> targetLines;
  for (size_t n = input.byte() % 4; n > 0; --n) targetLines.emplace_back(input.piece(8));
  std::vector<std::string> texts;
  while (!input.empty() && texts.size() < 1000) texts.emplace_back(input.piece(10));
  if (texts.empty()) return 0;

  // Line i moves when bit i of the pattern (repeated) is set; no pattern moves every line.
  const size_t bits = pattern.size() * 8;
  auto moves = [&](size_t i) {
    if (bits == 0) return true;
    const size_t bit = i % bits;
    return ((uint8_t(pattern[bit / 8]) >> (bit % 8)) & 1) != 0;
  };

  LineList target;
  for (const std::string& text : targetLines) target.append(text);
  std::vector<const char*> addresses;
  size_t total = 0, moving = 0;
  {
    LineList source;
    {
      LineList once;
      for (const std::string& text : texts) once.append(text);
      source.reserve(texts.size() * repeats);
      for (size_t r = 0; r < repeats; ++r) source.appendAll(once);
    }
    total = size_t(source.count());
    for (size_t i = 0; i < total; ++i) moving += moves(i);
    for (TextView line : source) addresses.push_back(line.data());

    source.moveLinesTo(target, moving, moves);

    if (size_t(source.count()) != total - moving) abort();
    size_t k = 0;
    for (size_t i = 0; i < total; ++i) {
      if (moves(i)) continue;
      ++k;
      if (source.at(int32_t(k)) != texts[i % texts.size()]) abort();
      if (source.at(int32_t(k)).data() != addresses[i]) abort();
    }
  }
  // The source is gone: the moved lines are still readable through the target.
  if (size_t(target.count()) != targetLines.size() + moving) abort();
  for (size_t i = 0; i < targetLines.size(); ++i)
    if (target.at(int32_t(i) + 1) != targetLines[i]) abort();
  size_t m = targetLines.size();
  for (size_t i = 0; i < total; ++i) {
    if (!moves(i)) continue;
    ++m;
    if (target.at(int32_t(m)) != texts[i % texts.size()]) abort();
    if (target.at(int32_t(m)).data() != addresses[i]) abort();
  }
  return 0;
}
