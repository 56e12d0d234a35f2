#include "platform/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace quorvan::platform {

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
}

void adviseHugePages(void* block, size_t size) {
  if (size < 4 * kHugePage) return;
  // Only whole huge pages inside the block.
  const uintptr_t begin = (uintptr_t(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (uintptr_t(block) + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

BackgroundFaults::BackgroundFaults(std::vector<Range> ranges) {
  size_t total = 0;
  for (Range& range : ranges) {
    // madvise takes whole pages.
    constexpr uintptr_t kPage = 4096;
    const uintptr_t first = (uintptr_t(range.block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t last = (uintptr_t(range.block) + range.size) & ~(kPage - 1);
    range = {reinterpret_cast<void*>(first), last > first ? last - first : 0};
    total += range.size;
  }
  // A few megabytes are cleared quicker than a thread starts.
  if (total < 8 * kHugePage) return;
  auto faultIn = [this, ranges = std::move(ranges)] {
    constexpr size_t kStep = 4 * kHugePage;
    for (const Range& range : ranges) {
      char* const begin = static_cast<char*>(range.block);
      for (size_t done = 0; done < range.size; done += kStep) {
        if (stopping_.load(std::memory_order_relaxed)) return;
        if (madvise(begin + done, std::min(kStep, range.size - done), MADV_POPULATE_WRITE) != 0)
          return;  // no kernel support, or the range is gone: the filler faults pages itself
      }
    }
  };
  try {
    thread_ = std::thread(std::move(faultIn));
  } catch (const std::system_error&) {
    // No thread to be had: the filling thread faults the pages in itself, as without this.
  }
}

void BackgroundFaults::stop() {
  stopping_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void releaseWholePages(void* block, size_t size) {
  // Whole huge pages only, so that no huge page is split.
  const uintptr_t begin = (uintptr_t(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (uintptr_t(block) + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace quorvan::platform
