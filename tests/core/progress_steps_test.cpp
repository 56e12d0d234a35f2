#include "core/progress_steps.h"

#include <gtest/gtest.h>

namespace quorvan {
namespace {

// Computed only where it changes, the value still equals progressOf(i, total) after every step.
TEST(ProgressSteps, EqualsTheValueComputedAfterEveryStep) {
  for (int64_t total : {1, 2, 3, 7, 99, 100, 101, 333, 12345, 1000003}) {
    std::atomic<int32_t> progress{-1};
    ProgressSteps steps(progress, total);
    int changes = 0;
    int32_t last = -1;
    for (int64_t i = 1; i <= total; ++i) {
      steps.at(i);
      ASSERT_EQ(progress.load(), progressOf(double(i), double(total))) << total << " " << i;
      changes += progress.load() != last;
      last = progress.load();
    }
    EXPECT_LE(changes, 101) << total;
  }
}

}  // namespace
}  // namespace quorvan
