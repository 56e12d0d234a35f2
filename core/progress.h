#pragma once
// The progress bar's value while a job works through its steps: the one way the engine computes
// it. A job's phases each fill a share of the bar; fixed points between phases are set with
// LineStore::setProgress.
#include <atomic>
#include <cstdint>
#include <limits>

#include "core/numbers.h"

namespace quorvan {

// The value after `done` of `total` steps of a phase that fills the bar from `from` over `span`:
// from + done / total x span in double precision, truncated toward zero; `from` while total is 0.
inline int32_t progressValue(double done, double total, double from = 0, double span = 100) {
  return total > 0 ? integerPart(done / total * span + from) : integerPart(from);
}

// One phase of a job. After every step the bar holds progressValue of that step, but the value
// is computed and stored only near the steps where it changes: a division per line would cost
// more than the whole work of some loops.
class Progress {
 public:
  Progress(std::atomic<int32_t>& bar, double total, double from = 0, double span = 100)
      : bar_(bar), total_(total), from_(from), span_(span) {}

  // After step `done`, from one thread, in rising order.
  void at(double done) {
    if (done >= next_) advance(done);
  }

  // `steps` more steps done by one of several threads: the value only ever goes up.
  void add(int64_t steps) {
    const int32_t value = progressValue(double(done_ += steps), total_, from_, span_);
    int32_t shown = bar_.load(std::memory_order_relaxed);
    while (shown < value && !bar_.compare_exchange_weak(shown, value, std::memory_order_relaxed)) {
    }
  }

 private:
  void advance(double done) {
    const int32_t value = progressValue(done, total_, from_, span_);
    bar_.store(value, std::memory_order_relaxed);
    if (total_ <= 0 || span_ <= 0) {
      next_ = std::numeric_limits<double>::infinity();
      return;
    }
    // Where the value would pass `value` in exact arithmetic, taken a little early: rounding
    // may move the true step by a few units of the last place, and a step computed too often
    // costs less than a change missed.
    const double exact = (double(value) + 1 - from_) / span_ * total_;
    next_ = exact - (exact < 0 ? -exact : exact) * 1e-9 - 1e-9;
  }

  std::atomic<int32_t>& bar_;
  double total_, from_, span_;
  double next_ = -std::numeric_limits<double>::infinity();
  std::atomic<int64_t> done_{0};
};

}  // namespace quorvan
