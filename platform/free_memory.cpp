/*
 * Reports free memory in bytes from the MemAvailable line of /proc/meminfo (KiB times 1024), else
 * from sysconf's available physical pages times page size, else 0.
 */
#include "platform/free_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace quorvan::platform {

uint64_t availableMemoryBytes() {
  // The "e" in the mode opens the file close-on-exec, so a child started meanwhile inherits no
  // descriptor.
  if (std::FILE* info = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kibibytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info) != nullptr) {
      found = std::sscanf(line, "MemAvailable: %llu kB", &kibibytes) == 1;
    }
    std::fclose(info);
    if (found) return uint64_t(kibibytes) * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

}  // namespace quorvan::platform
