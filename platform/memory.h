#pragma once
#include <cstddef>

namespace quorvan::platform {

// Asks the system to back a large block with huge pages: filling hundreds of megabytes then
// costs a few hundred page faults instead of one per 4 KiB. Only a hint; small blocks and
// systems without huge pages are left as they are.
void adviseHugePages(void* block, size_t size);

// Gives back to the system the whole huge-page-sized (2 MiB) pieces inside the block; they read
// as zeros when next touched. For the vacated middle of a large array that is being closed up.
void releaseWholePages(void* block, size_t size);

}  // namespace quorvan::platform
