#pragma once
// Running a job with almost no memory left, in a forked child (a death test).
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace quorvan::testing {

// Address-space limits do not mix with the sanitizers' shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Lets the process map only `room` bytes more than it has mapped now; false if refused.
inline bool limitAddressSpaceToCurrentPlus(size_t room) {
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit limit{pages * size_t(sysconf(_SC_PAGESIZE)) + room, RLIM_INFINITY};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace quorvan::testing
