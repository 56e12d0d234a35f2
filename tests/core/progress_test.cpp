#include "core/progress.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvan {
namespace {

// Computed only near where it changes, the value still equals progressValue after every step,
// for whole and fractional steps and for phases that fill part of the bar.
TEST(Progress, EqualsTheValueComputedAfterEveryStep) {
  struct Phase {
    double from, span, stepSize;
  };
  for (const Phase phase : {Phase{0, 100, 1}, Phase{50, 50, 1}, Phase{0, 50, 1}, Phase{30, 35, 1},
                            Phase{50, 50, 1.0 / 30}}) {
    for (int64_t total : {0, 1, 2, 3, 7, 99, 100, 101, 333, 12345, 1000003}) {
      std::atomic<int32_t> bar{-1};
      Progress progress(bar, double(total), phase.from, phase.span);
      int changes = 0;
      int32_t last = -1;
      const int64_t steps = phase.stepSize < 1 ? total * 30 : total;
      for (int64_t i = 1; i <= steps; ++i) {
        const double done = double(i) * phase.stepSize;
        progress.at(done);
        ASSERT_EQ(bar.load(), progressValue(done, double(total), phase.from, phase.span))
            << phase.from << "+" << phase.span << " " << total << " " << i;
        changes += bar.load() != last;
        last = bar.load();
      }
      EXPECT_LE(changes, 101) << total;
    }
  }
}

TEST(Progress, TwoThreadsAddingStepsOnlyRaiseTheValue) {
  std::atomic<int32_t> bar{0};
  Progress progress(bar, 2 * 4096 * 100);
  auto work = [&] {
    int32_t seen = 0;
    for (int block = 0; block < 100; ++block) {
      progress.add(4096);
      const int32_t now = bar.load();
      EXPECT_GE(now, seen);
      seen = now;
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(bar.load(), 100);
}

}  // namespace
}  // namespace quorvan
