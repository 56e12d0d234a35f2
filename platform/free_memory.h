#pragma once
// How much memory the machine can give the program now, for deciding whether something optional
// (keeping an undo step) still fits.
#include <cstdint>

namespace quorvan::platform {

// The kernel's estimate of memory available without swapping (MemAvailable), or the free
// physical pages where the system has no such estimate.
uint64_t availableMemoryBytes();

}  // namespace quorvan::platform
