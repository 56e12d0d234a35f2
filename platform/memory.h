#pragma once
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace quorvan::platform {

// Asks the system to back a large block with huge pages: filling hundreds of megabytes then
// costs a few hundred page faults instead of one per 4 KiB. Only a hint; small blocks and
// systems without huge pages are left as they are.
void adviseHugePages(void* block, size_t size);

// Gives back to the system the whole huge-page-sized (2 MiB) pieces inside the block; they read
// as zeros when next touched. For the vacated middle of a large array that is being closed up.
void releaseWholePages(void* block, size_t size);

// Faults in the pages of a fresh block on a second thread, front to back, while the calling
// thread fills the block: the kernel then clears the new memory on both cores instead of one.
// Nothing is written to the block from user space, so the filling thread may touch any byte at
// any time. stop() (or the destructor) ends the work and waits for the thread; call it before
// the block can be freed. Without kernel support the work just ends.
class BackgroundFaults {
 public:
  struct Range {
    void* block;
    size_t size;
  };
  BackgroundFaults() = default;
  // The ranges are faulted in one after the other.
  explicit BackgroundFaults(std::vector<Range> ranges);
  BackgroundFaults(const BackgroundFaults&) = delete;
  BackgroundFaults& operator=(const BackgroundFaults&) = delete;
  ~BackgroundFaults() { stop(); }

  void stop();

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quorvan::platform
