/*
 * Checks that onTwoHalves hands the item range to one call below its threshold and to two calls,
 * one per half, at or above it. It also checks that a lowered threshold is undone when its guard
 * ends, and that a throw from one half comes out only after the other half has finished.
 */
#include "core/two_halves.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "tests/support/two_halves_threshold.h"

namespace quorvan {
namespace {

// Runs onTwoHalves over `total` items, checks that every item is seen once, and returns which
// halves ran (bit 0: the first, bit 1: the second).
int halvesOf(size_t total) {
  std::vector<int> seen(total, 0);
  // Atomic because the two halves may run on separate threads; seen needs no lock since each index
  // belongs to one half.
  std::atomic<int> halves{0};
  onTwoHalves(total, [&](size_t first, size_t last, int half) {
    halves += 1 << half;
    for (size_t i = first; i < last; ++i) ++seen[i];
  });
  EXPECT_EQ(seen, std::vector<int>(total, 1)) << total;
  return halves.load();
}

TEST(OnTwoHalves, CoversEveryItemOnceInTwoHalvesOfLongLists) {
  for (size_t total :
       {size_t(0), size_t(5), kTwoHalvesFrom - 1, kTwoHalvesFrom, kTwoHalvesFrom * 3 + 1}) {
    // An empty list still makes one call, for half 0.
    EXPECT_EQ(halvesOf(total), total >= kTwoHalvesFrom ? 3 : 1) << total;
  }
}

TEST(OnTwoHalves, ALoweredThresholdSplitsShortListsUntilItIsRestored) {
  {
    testing::LoweredTwoHalvesFrom lowered(2);
    EXPECT_EQ(twoHalvesFrom(), 2u);
    EXPECT_EQ(halvesOf(1), 1);
    EXPECT_EQ(twoHalvesMiddle(2), 1u);
    EXPECT_EQ(halvesOf(2), 3);
    EXPECT_EQ(halvesOf(7), 3);
  }
  EXPECT_EQ(twoHalvesFrom(), kTwoHalvesFrom);
  EXPECT_EQ(halvesOf(7), 1);
}

TEST(OnTwoHalves, AFailureIsThrownAfterBothHalvesFinished) {
  std::atomic<bool> firstDone{false};
  EXPECT_THROW(onTwoHalves(kTwoHalvesFrom * 2,
                           [&](size_t, size_t, int half) {
                             if (half == 1) throw std::runtime_error("second");
                             firstDone = true;
                           }),
               std::runtime_error);
  EXPECT_TRUE(firstDone.load());
}

}  // namespace
}  // namespace quorvan
