#pragma once
// Splitting a long pass over a list between the two cores.
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace quorvan {

// Below this many items a second thread costs more than it saves.
inline constexpr size_t kTwoHalvesFrom = size_t(1) << 16;

namespace two_halves_detail {
// The threshold in force: kTwoHalvesFrom unless a test has lowered it.
inline std::atomic<size_t> from{kTwoHalvesFrom};
}  // namespace two_halves_detail

// The number of items from which lists are split in two halves.
inline size_t twoHalvesFrom() { return two_halves_detail::from.load(std::memory_order_relaxed); }

// For tests and fuzz targets only: lists of `items` or more are split from now on, so that short
// inputs reach the two-thread paths and their merges. Change it only while no pass over a list
// runs: a pass and its caller read it more than once and must see the same value.
inline void setTwoHalvesFromForTesting(size_t items) {
  two_halves_detail::from.store(items, std::memory_order_relaxed);
}

// Where onTwoHalves cuts a list of `total` items.
inline size_t twoHalvesMiddle(size_t total) { return total < twoHalvesFrom() ? total : total / 2; }

// Calls work(0) on the calling thread and work(1) on a second thread at once (or both on the
// calling thread when no thread is to be had, or `split` is false); after both are done, the
// first failure (if any) is thrown again.
template <class Work>
void onBothCores(Work&& work, bool split = true) {
  std::exception_ptr failures[2];
  auto runPart = [&](int part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::thread second;
  bool secondStarted = false;
  if (split) {
    try {
      second = std::thread(runPart, 1);
      secondStarted = true;
    } catch (const std::system_error&) {
      // No thread to be had (memory or thread limits): the calling thread does both parts.
    }
  }
  runPart(0);
  if (secondStarted) {
    second.join();
  } else if (split) {
    runPart(1);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Calls work(first, last, half) for the halves [0, middle) (half 0, on the calling thread) and
// [middle, total) (half 1, on a second thread) at once; lists shorter than twoHalvesFrom() are
// done on the calling thread alone, as half 0. `work` must only write what belongs to its own
// range or half. After both halves are done, the first failure (if any) is thrown again.
template <class Work>
void onTwoHalves(size_t total, Work&& work) {
  const size_t middle = twoHalvesMiddle(total);
  onBothCores(
      [&](int half) {
        if (half == 0) {
          work(size_t(0), middle, 0);
        } else {
          work(middle, total, 1);
        }
      },
      middle < total);
}

}  // namespace quorvan
