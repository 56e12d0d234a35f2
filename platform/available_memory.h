#pragma once
// What memory the machine can give this process now, and what room a folder's disk has.
//
// The budget of a run that may spill is the least of what the kernel says new work can use
// without swapping (MemAvailable), what the process's cgroup still allows (v2 memory.max less
// memory.current, or v1 memory.limit_in_bytes less memory.usage_in_bytes, at every level up to
// the root) and what the process's own limits (RLIMIT_AS, RLIMIT_DATA) leave beyond what it has
// mapped already, less a fifth kept as headroom:
// Linux overcommits, so going past it ends with the OOM killer rather than an allocation error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvan::platform {

// The sources of the budget, each absent when the system does not say.
struct MemorySources {
  std::optional<uint64_t> available;     // MemAvailable
  std::optional<uint64_t> total;         // MemTotal
  std::optional<uint64_t> cgroupLeft;    // the tightest cgroup's limit less its use
  std::optional<uint64_t> cgroupLimit;   // that cgroup's limit
  std::optional<uint64_t> processLimit;  // the lower of RLIMIT_AS and RLIMIT_DATA
  std::optional<uint64_t> processLeft;   // what those limits leave beyond what is mapped now
};

// The sources as the system gives them now.
MemorySources memorySources();
// The least of the sources less 20 %; 0 when none is known.
uint64_t budgetFrom(const MemorySources& sources);
// The machine's memory as far as this process may use it (MemTotal, or a smaller cgroup or
// process limit): what a percentage of memory is taken of.
uint64_t usableTotalFrom(const MemorySources& sources);

// budgetFrom(memorySources()), unless a test set it.
uint64_t availableMemoryBudget();
// usableTotalFrom(memorySources()), unless a test set the budget: then the same figure.
uint64_t usableMemoryTotal();
// For tests: the budget the two functions above give from now on; nothing: the system's again.
void setAvailableMemoryForTesting(std::optional<uint64_t> bytes);

// A value in kB from the text of /proc/meminfo ("MemAvailable:  123 kB"), in bytes.
std::optional<uint64_t> meminfoValue(std::string_view meminfo, std::string_view name);

// Bytes that an unprivileged writer may still put on the disk of the folder (UTF-8 path), or
// nothing (with the system's reason) when the folder cannot be asked.
std::optional<uint64_t> freeSpaceOf(const std::string& folder, std::string& reason);

}  // namespace quorvan::platform
