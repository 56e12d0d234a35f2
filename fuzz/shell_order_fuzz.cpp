// The engine's order from ranks against the engine step by step: keys with few distinct values,
// text or numbers, numbers packed within the tolerance of each other, both directions.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/compare_text.h"
#include "core/fast_sort.h"
#include "core/shell_order.h"
#include "core/two_halves.h"
#include "fuzz/fuzz_input.h"
#include "ops/column_sort.h"
#include "tests/support/step_by_step_sort.h"

using namespace quorvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.byte();
  const bool descending = flags & 1;
  const bool numeric = flags & 2;
  // The input is read over again to reach lengths where the chains grow long.
  const size_t rounds = 1 + (flags >> 2) % 8;
  // Short lists split between two threads too: a merge of few long chains is cut in two where
  // the merge reaches its middle, a pass over many chains shares out the chains.
  setTwoHalvesFromForTesting(flags & 32 ? 64 : kTwoHalvesFrom);
  const std::string_view bytes = input.rest();
  std::vector<std::string> texts;
  std::vector<double> numbers;
  for (size_t round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < bytes.size() && texts.size() < 2500; ++i) {
      const uint8_t b = uint8_t(bytes[i]) ^ uint8_t(round * 37);
      // Steps of 2.5e-8: up to sixteen values in reach of each other, the ends out of reach.
      numbers.push_back(double(b >> 4) + double(b & 15) * 2.5e-8);
      texts.emplace_back(1 + b % 2, char('a' + (b >> 2) % 4));
    }
  }

  std::vector<uint32_t> fast;
  std::vector<uint32_t> reference;
  if (numeric) {
    fast = shellSortOrder(rankNumbers(numbers, orderByNumber(numbers), compareNumbers), descending);
    reference = testing::stepByStepOrder<double>(numbers, compareNumbers, descending);
  } else {
    std::vector<TextView> keys(texts.begin(), texts.end());
    fast = shellSortOrder(rankTexts(keys, orderByText(keys)), descending);
    reference = testing::stepByStepOrder<TextView>(keys, compareText, descending);
    // The same ranks from a table of the distinct texts.
    if (textShellSortOrder(keys, descending) != reference) abort();
  }
  if (fast != reference) abort();
  return 0;
}
