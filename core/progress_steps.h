#pragma once
// The progress value of a per-line loop, computed only where it changes.
#include <atomic>
#include <cstdint>

#include "core/numbers.h"

namespace quorvan {

// After step i (1 ... total) the value is progressOf(i, total), exactly as when it is computed
// after every step; but it is computed and stored only at the steps where it changes, which
// spares a division per line.
class ProgressSteps {
 public:
  ProgressSteps(std::atomic<int32_t>& progress, int64_t total)
      : progress_(progress), total_(total) {}

  void at(int64_t i) {
    if (i >= next_) advance(i);
  }

 private:
  void advance(int64_t i) {
    const int32_t percent = progressOf(double(i), double(total_));
    progress_.store(percent, std::memory_order_relaxed);
    // The first step whose value is higher: near (percent + 1) / 100 x total, then exact.
    int64_t next = (int64_t(percent) + 1) * total_ / 100;
    if (next <= i) next = i + 1;
    while (next > i + 1 && progressOf(double(next - 1), double(total_)) > percent) --next;
    while (next <= total_ && progressOf(double(next), double(total_)) <= percent) ++next;
    next_ = next;
  }

  std::atomic<int32_t>& progress_;
  int64_t total_;
  int64_t next_ = 0;
};

}  // namespace quorvan
