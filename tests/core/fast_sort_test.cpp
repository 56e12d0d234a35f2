/*
 * Checks orderByText, sortTexts and orderByNumber against std::sort on generated inputs.
 * trickyTexts mixes a few stems with up to three random tail bytes, so keys share 8- or 16-byte
 * prefixes and hold high bytes. Each result is compared with a sorted copy and checked to lose or
 * repeat no element. Testing hooks shrink the sort block size and lower the two-halves threshold
 * so that small inputs reach the merge and two-thread paths, and the test that sets them restores
 * the defaults at its end.
 */
#include "core/fast_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/line_list.h"
#include "core/two_halves.h"

namespace quorvan {
namespace {

// Texts built to meet every branch of the key comparison: shared first 8 or 16 bytes, lengths
// around 8 and 16, bytes above 0x7F, prefixes of each other, and repeats.
std::vector<std::string> trickyTexts(size_t count, unsigned seed) {
  // Each caller passes its own seed, so every run produces the same texts.
  std::mt19937 random(seed);
  const std::string stems[] = {"",
                               "1380013",
                               "13800138",
                               "138001380013800",
                               "1380013800138000",
                               "\xD6\xD0\xB9\xFA\xD6\xD0\xB9\xFA"};
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) {
    std::string text = stems[random() % std::size(stems)];
    const size_t tail = random() % 4;
    // Tail bytes come from seven choices, including 0x7F, 0x80 and 0xFE, on either side of where
    // signed and unsigned char disagree.
    for (size_t k = 0; k < tail; ++k) text += char("09az\x7F\x80\xFE"[random() % 7]);
    texts.push_back(text);
  }
  return texts;
}

TEST(FastSort, OrdersTextsByTheirBytesOnOneAndTwoThreads) {
  // 0 and 1 are the empty and single-text edges; the two large counts differ by one, so both an
  // even and an odd total are sorted.
  for (size_t count : {size_t(0), size_t(1), size_t(500), size_t(70000), size_t(70001)}) {
    const std::vector<std::string> texts = trickyTexts(count, unsigned(count));
    std::vector<TextView> views(texts.begin(), texts.end());
    const std::vector<uint32_t> order = orderByText(views);
    ASSERT_EQ(order.size(), count);
    std::vector<std::string> sorted;
    for (uint32_t position : order) sorted.push_back(texts[position]);
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());  // unsigned byte order, shorter first
    EXPECT_EQ(sorted, expected) << count;
    // Sorted positions that equal 0..n-1 prove the result is a permutation of the input.
    std::vector<uint32_t> positions(order.begin(), order.end());
    std::sort(positions.begin(), positions.end());
    for (size_t i = 0; i < positions.size(); ++i) ASSERT_EQ(positions[i], i);
  }
}

TEST(FastSort, SortTextsGoesEitherWayAndEndsTheProgressAtItsMark) {
  const std::vector<std::string> texts = trickyTexts(70000, 5);
  std::vector<std::string> expected = texts;
  std::sort(expected.begin(), expected.end());
  for (bool descending : {false, true}) {
    LineList lines;
    for (const std::string& text : texts) lines.append(text);
    std::atomic<int32_t> progress{0};
    // Progress runs in the band from 30 to 35 and must finish exactly at 35.
    sortTexts(lines.handles(), descending, progress, 30, 35);
    EXPECT_EQ(progress.load(), 35);
    std::vector<std::string> sorted(lines.begin(), lines.end());
    if (descending) std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected) << descending;
  }
}

TEST(FastSort, SortTextsMergesBlocksOfAnySizeOnOneAndTwoThreads) {
  struct Case {
    size_t count;
    size_t blockLines;
    size_t twoHalvesFrom;
    bool allEqual;
  };
  const Case cases[] = {
      {1, 1, kTwoHalvesFrom, false},
      {2, 1, kTwoHalvesFrom, false},
      {1001, 7, kTwoHalvesFrom, false},
      {1001, 1000, kTwoHalvesFrom, false},
      {1000, 1000, 4, false},
      {1001, 1000, 4, false},
      {3, 1, 2, false},
      {997, 13, 4, false},
      {500, 9, 4, true},  // every line equal: the two threads' cut lies among them
      {500, 9, kTwoHalvesFrom, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = trickyTexts(c.count, unsigned(c.count + c.blockLines));
    if (c.allEqual) texts.assign(c.count, "13800138001380013800");
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());
    // For example, 1001 lines in blocks of 7 give 143 blocks to merge, while blocks of 1000 leave
    // one full block and a single line.
    setSortBlockLinesForTesting(c.blockLines);
    setTwoHalvesFromForTesting(c.twoHalvesFrom);
    for (bool descending : {false, true}) {
      LineList lines;
      for (const std::string& text : texts) lines.append(text);
      std::vector<const char*> before;
      for (TextView line : lines) before.push_back(line.data());
      std::atomic<int32_t> progress{0};
      sortTexts(lines.handles(), descending, progress, 0, 100);
      EXPECT_EQ(progress.load(), 100);
      std::vector<std::string> sorted(lines.begin(), lines.end());
      if (descending) std::reverse(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, expected) << c.count << " lines in blocks of " << c.blockLines;
      // Handles moved, no byte copied, none lost or doubled.
      std::vector<const char*> after;
      for (TextView line : lines) after.push_back(line.data());
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before);
    }
  }
  // Back to the defaults, with 0 for the block size, so the tests that follow sort normally.
  setSortBlockLinesForTesting(0);
  setTwoHalvesFromForTesting(kTwoHalvesFrom);
}

TEST(FastSort, NumbersByValueAndEqualNeighboursFound) {
  const std::vector<double> numbers = {3.5, -1, 0, 1e300, -2.25, 7};
  const std::vector<uint32_t> order = orderByNumber(numbers);
  // Ascending values sit at positions 4, 1, 2, 0, 5, 3: -2.25, -1, 0, 3.5, 7, 1e300.
  EXPECT_EQ(order, (std::vector<uint32_t>{4, 1, 2, 0, 5, 3}));

  // A long list, sorted in halves and merged from both ends, with repeated values.
  std::mt19937 random(11);
  std::vector<double> many(100'001);
  // At most 50,000 distinct half-integer values spread across 100,001 entries, so repeats are
  // certain.
  for (double& number : many) number = double(int(random() % 50'000)) - 25'000.5;
  const std::vector<uint32_t> manyOrder = orderByNumber(many);
  ASSERT_EQ(manyOrder.size(), many.size());
  std::vector<double> sorted;
  for (uint32_t position : manyOrder) sorted.push_back(many[position]);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  std::vector<uint32_t> positions = manyOrder;
  std::sort(positions.begin(), positions.end());
  for (size_t i = 0; i < positions.size(); ++i) ASSERT_EQ(positions[i], i);

  const std::vector<std::string> keys = {"b", "a", "c", "a"};
  std::vector<TextView> views(keys.begin(), keys.end());
  // The two "a" keys become neighbours once sorted; without the last one, b, a and c are all
  // distinct.
  EXPECT_FALSE(noEqualNeighbours(views, orderByText(views)));
  views.pop_back();
  EXPECT_TRUE(noEqualNeighbours(views, orderByText(views)));
}

}  // namespace
}  // namespace quorvan
