#include "core/shell_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/compare_text.h"
#include "core/fast_sort.h"
#include "tests/support/key_shapes.h"
#include "tests/support/step_by_step_sort.h"

namespace quorvan {
namespace {

using testing::KeyShape;
using testing::shapedKeys;
using testing::stepByStepOrder;

// The column sort's comparison of numbers, and a coarse one that puts many more numbers
// within reach of each other.
int32_t withinTenMillionth(double a, double b) {
  if (a == b) return 0;
  const double d = a - b;
  if (d > 1e-7) return 1;
  if (std::fabs(d) <= 1e-7) return 0;
  return -1;
}
int32_t withinOne(double a, double b) {
  if (a == b) return 0;
  const double d = a - b;
  return d > 1.0 ? 1 : std::fabs(d) <= 1.0 ? 0 : -1;
}

std::vector<uint32_t> textOrder(const std::vector<std::string>& strings, bool descending) {
  std::vector<TextView> keys(strings.begin(), strings.end());
  const std::vector<uint32_t> order = orderByText(keys);
  return shellSortOrder(rankTexts(keys, order), descending);
}

std::vector<uint32_t> textReference(const std::vector<std::string>& strings, bool descending) {
  std::vector<TextView> keys(strings.begin(), strings.end());
  return stepByStepOrder<TextView>(keys, compareText, descending);
}

std::vector<uint32_t> numberOrder(const std::vector<double>& values, NumberCompare compare,
                                  bool descending) {
  const std::vector<uint32_t> order = orderByNumber(values);
  return shellSortOrder(rankNumbers(values, order, compare), descending);
}

std::vector<double> valuesOf(const std::vector<std::string>& strings) {
  std::vector<double> values;
  // Words read as 0 (strtod would read "Nanjing" as NaN, which the column sort never sees).
  for (const std::string& s : strings) {
    values.push_back(std::isdigit(uint8_t(s[0])) ? std::strtod(s.c_str(), nullptr) : 0.0);
  }
  return values;
}

// Every shape at sizes around the short-chain and two-thread limits, both ways, as texts and as
// numbers, against the engine step by step.
TEST(ShellSortOrder, IsTheEnginesOrderOnEveryShape) {
  const size_t sizes[] = {0, 1, 2, 3, 5, 17, 33, 100, 1000, 4097, 20011};
  for (KeyShape shape : testing::kKeyShapes) {
    for (size_t n : sizes) {
      const std::vector<std::string> keys = shapedKeys(shape, n, uint32_t(n) + 11);
      const std::vector<double> values = valuesOf(keys);
      for (bool descending : {false, true}) {
        SCOPED_TRACE(std::string(testing::shapeName(shape)) + " n=" + std::to_string(n) +
                     (descending ? " descending" : " ascending"));
        const std::vector<uint32_t> reference = textReference(keys, descending);
        ASSERT_EQ(textOrder(keys, descending), reference);
        // At these sizes the keys hold few enough texts to be ranked from a table.
        std::vector<TextView> views(keys.begin(), keys.end());
        ASSERT_EQ(textShellSortOrder(views, descending), reference);
        ASSERT_EQ(numberOrder(values, withinTenMillionth, descending),
                  stepByStepOrder<double>(values, withinTenMillionth, descending));
      }
    }
  }
}

// Ranks from a table of the distinct texts are the ranks from the sorted keys, on every shape;
// keys holding more texts than the table takes get none.
TEST(ShellSortOrder, RanksFewTextsFromATableAsFromTheirOrder) {
  for (KeyShape shape : testing::kKeyShapes) {
    const std::vector<std::string> strings = shapedKeys(shape, 5000, 3);
    const std::vector<TextView> keys(strings.begin(), strings.end());
    const RankedKeys sorted = rankTexts(keys, orderByText(keys));
    SCOPED_TRACE(testing::shapeName(shape));
    const std::optional<RankedKeys> few = rankFewTexts(keys, sorted.rankCount);
    ASSERT_TRUE(few.has_value());
    EXPECT_EQ(few->ranks, sorted.ranks);
    EXPECT_EQ(few->rankCount, sorted.rankCount);
    EXPECT_TRUE(few->looseRanks.empty());
    EXPECT_FALSE(rankFewTexts(keys, sorted.rankCount - 1).has_value());
  }
}

// Keys holding too many texts for the table are sorted and ranked, and keys that never tie are
// simply sorted, both ways.
TEST(ShellSortOrder, TextKeysWithManyDistinctTextsKeepTheEnginesOrder) {
  for (KeyShape shape : {KeyShape::Pairs, KeyShape::RandomTies}) {
    const std::vector<std::string> strings = shapedKeys(shape, 300007, 9);
    const std::vector<TextView> keys(strings.begin(), strings.end());
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::string(testing::shapeName(shape)) + (descending ? " descending" : ""));
      ASSERT_EQ(textShellSortOrder(keys, descending), textReference(strings, descending));
    }
  }
  std::vector<std::string> distinct;
  for (size_t i = 0; i < 70001; ++i) distinct.push_back(std::to_string((i * 7919) % 70001));
  const std::vector<TextView> keys(distinct.begin(), distinct.end());
  for (bool descending : {false, true}) {
    ASSERT_EQ(textShellSortOrder(keys, descending), textReference(distinct, descending));
  }
}

// Past the two-thread limit the key order is sorted in two halves and merged.
TEST(ShellSortOrder, IsTheEnginesOrderOnTwoThreadSizes) {
  const size_t n = 70001;
  for (KeyShape shape : {KeyShape::TenCities, KeyShape::RepeatedAmounts, KeyShape::ReverseWithTies,
                         KeyShape::NearEqual, KeyShape::OneLooseRun}) {
    const std::vector<std::string> keys = shapedKeys(shape, n, 5);
    const std::vector<double> values = valuesOf(keys);
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::string(testing::shapeName(shape)) + (descending ? " descending" : ""));
      ASSERT_EQ(textOrder(keys, descending), textReference(keys, descending));
      ASSERT_EQ(numberOrder(values, withinTenMillionth, descending),
                stepByStepOrder<double>(values, withinTenMillionth, descending));
    }
  }
}

// A pass that moves nothing ends the passes when the whole list is in order. Lists that come
// into order at every stage: from the start (sorted, all equal), after the first pass (the two
// halves swapped), or near the end (one pair of neighbours out of order), both ways.
TEST(ShellSortOrder, ListsThatComeIntoOrderKeepTheEnginesOrder) {
  for (size_t n : {2, 3, 7, 64, 1000, 4097, 20011}) {
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> sorted;
    for (size_t i = 0; i < n; ++i) sorted.push_back(std::to_string(100000 + i / 3));
    lists.push_back(sorted);
    std::vector<std::string> halves(sorted.begin() + std::ptrdiff_t(n / 2), sorted.end());
    halves.insert(halves.end(), sorted.begin(), sorted.begin() + std::ptrdiff_t(n / 2));
    lists.push_back(halves);
    std::vector<std::string> nearly = sorted;
    std::swap(nearly[n / 3], nearly[n / 3 + 1]);
    lists.push_back(nearly);
    lists.push_back(std::vector<std::string>(sorted.rbegin(), sorted.rend()));
    for (const std::vector<std::string>& keys : lists) {
      const std::vector<double> values = valuesOf(keys);
      for (bool descending : {false, true}) {
        SCOPED_TRACE("n=" + std::to_string(n) + (descending ? " descending" : ""));
        ASSERT_EQ(textOrder(keys, descending), textReference(keys, descending));
        ASSERT_EQ(numberOrder(values, withinTenMillionth, descending),
                  stepByStepOrder<double>(values, withinTenMillionth, descending));
      }
    }
  }
}

// Integers within 1 of each other compare equal: nearly every run is loose, with runs of every
// length, infinities among them.
TEST(ShellSortOrder, LooseRunsOfEveryLengthKeepTheEnginesOrder) {
  std::mt19937 random(17);
  for (size_t n : {2, 9, 64, 300, 5000, 30000}) {
    for (uint32_t spread : {3u, 40u, 100000u}) {
      std::vector<double> values(n);
      for (double& v : values) {
        const uint32_t pick = random() % spread;
        v = pick == 0 ? INFINITY : pick == 1 ? -INFINITY : double(pick % 997) / 2.0;
      }
      for (bool descending : {false, true}) {
        SCOPED_TRACE("n=" + std::to_string(n) + " spread=" + std::to_string(spread) +
                     (descending ? " descending" : ""));
        ASSERT_EQ(numberOrder(values, withinOne, descending),
                  stepByStepOrder<double>(values, withinOne, descending));
      }
    }
  }
}

TEST(ShellSortOrder, RanksNumbersByRunsOfNeighbours) {
  // 1.0, 1.00000006 and 1.00000012 are neighbours within reach, but the ends are not: one loose
  // rank. 5 and 5.00000001 are one class of equals.
  const std::vector<double> values = {5.00000001, 1.00000012, 1.0, 5.0, 1.00000006, -2.0};
  const RankedKeys ranked = rankNumbers(values, orderByNumber(values), withinTenMillionth);
  EXPECT_EQ(ranked.ranks, (std::vector<uint32_t>{2, 1, 1, 2, 1, 0}));
  EXPECT_EQ(ranked.rankCount, 3u);
  EXPECT_EQ(ranked.looseRanks, (std::vector<uint8_t>{0, 1, 0}));
}

}  // namespace
}  // namespace quorvan
