/*
 * Gathers memory figures from /proc/meminfo, the process's cgroups and its resource limits into
 * MemorySources. budgetFrom and usableTotalFrom then reduce these to one figure each by taking the
 * least source that is known. memorySources reads every source afresh on each call, so the two
 * public figures follow the system at call time. A pair of atomics lets tests replace both figures
 * with one fixed number until it is cleared.
 */
#include "platform/available_memory.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/reasons.h"

namespace quorvan::platform {
namespace {

std::atomic<uint64_t> testBudget{0};
std::atomic<bool> testBudgetSet{false};

// A file that cannot be opened yields empty text, which number and meminfoValue turn into an
// absent value.
std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Only trailing newlines and spaces are trimmed, and all that remains must be digits: "1048576\n"
// gives 1048576, while "max\n" gives nothing, so a v2 "max" counts as no limit.
std::optional<uint64_t> number(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void lower(std::optional<uint64_t>& least, uint64_t value) {
  least = least ? std::min(*least, value) : value;
}

// The cgroup of this process and each one above it: a limit set higher up binds it too.
// `limitFile`: "max" or a number; `useFile`: what the group holds now.
void walkCgroup(const std::string& mount, std::string path, const char* limitFile,
                const char* useFile, MemorySources& sources) {
  for (;;) {
    const std::string folder = mount + path;
    const std::optional<uint64_t> limit = number(fileText(folder + "/" + limitFile));
    const std::optional<uint64_t> used = number(fileText(folder + "/" + useFile));
    // v1 says "no limit" with a huge page-rounded number.
    if (limit && *limit < (uint64_t(1) << 60)) {
      // A use that is missing or at or above the limit leaves 0: limit 1000 and use 300 give 700,
      // and use 1200 gives 0.
      const uint64_t left = used && *used < *limit ? *limit - *used : 0;
      // The group with the least room wins, and cgroupLimit is that group's limit, not necessarily
      // the smallest limit met.
      if (!sources.cgroupLeft || left < *sources.cgroupLeft) {
        sources.cgroupLeft = left;
        sources.cgroupLimit = *limit;
      }
    }
    if (path.empty() || path == "/") return;
    const size_t slash = path.rfind('/');
    // The walk climbs "/a/b", then "/a", then "/", and stops after reading the root.
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
}

}  // namespace

std::optional<uint64_t> meminfoValue(std::string_view meminfo, std::string_view name) {
  size_t at = 0;
  while (at < meminfo.size()) {
    size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    // The name must be followed directly by ':', so a longer name that starts with it does not
    // match.
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const size_t digits = line.find_first_not_of("0123456789");
    const std::optional<uint64_t> value = number(line.substr(0, digits));
    if (!value) return std::nullopt;
    // "MemTotal:   2048 kB" gives 2048 × 1024 = 2097152 bytes; without "kB" the number stands as
    // it is.
    return line.substr(digits).find("kB") != std::string_view::npos ? *value * 1024 : *value;
  }
  return std::nullopt;
}

MemorySources memorySources() {
  MemorySources sources;
  const std::string meminfo = fileText("/proc/meminfo");
  sources.available = meminfoValue(meminfo, "MemAvailable");
  sources.total = meminfoValue(meminfo, "MemTotal");

  std::istringstream groups(fileText("/proc/self/cgroup"));
  std::string line;
  while (std::getline(groups, line)) {
    // "0::/path" (v2) or "4:memory:/path" (v1, maybe with other controllers beside it).
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      walkCgroup("/sys/fs/cgroup", path, "memory.max", "memory.current", sources);
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      walkCgroup("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes",
                 sources);
    }
  }

  // The address space counts what is mapped (the program, its libraries, reserved stacks), the
  // data limit the heap and the other private writable mappings: both in pages in statm.
  uint64_t pages[7] = {};
  std::istringstream statm(fileText("/proc/self/statm"));
  // Fields that statm lacks stay 0; field 0 is the total size, field 5 the data size.
  for (uint64_t& field : pages) statm >> field;
  const auto pageSize = uint64_t(sysconf(_SC_PAGESIZE));
  for (auto [resource, mapped] :
       {std::pair(RLIMIT_AS, pages[0]), std::pair(RLIMIT_DATA, pages[5])}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    const auto bytes = uint64_t(limit.rlim_cur);
    lower(sources.processLimit, bytes);
    // A mapping above the limit gives 0 rather than wrapping: a 4 GiB limit with 5 GiB mapped
    // leaves 0.
    lower(sources.processLeft, bytes - std::min(bytes, mapped * pageSize));
  }
  return sources;
}

uint64_t budgetFrom(const MemorySources& sources) {
  std::optional<uint64_t> least;
  for (const auto& source : {sources.available, sources.cgroupLeft, sources.processLeft}) {
    if (source) lower(least, *source);
  }
  // The division comes first, so 1003 bytes give 200 × 4 = 800.
  return least ? *least / 5 * 4 : 0;
}

uint64_t usableTotalFrom(const MemorySources& sources) {
  std::optional<uint64_t> least;
  for (const auto& source : {sources.total, sources.cgroupLimit, sources.processLimit}) {
    if (source) lower(least, *source);
  }
  return least.value_or(0);
}

uint64_t availableMemoryBudget() {
  // A test override returns one number for both the budget and the total.
  if (testBudgetSet.load()) return testBudget.load();
  return budgetFrom(memorySources());
}

uint64_t usableMemoryTotal() {
  if (testBudgetSet.load()) return testBudget.load();
  return usableTotalFrom(memorySources());
}

void setAvailableMemoryForTesting(std::optional<uint64_t> bytes) {
  // The value is stored before the flag, so a reader that sees the flag set also reads the new
  // value.
  testBudget.store(bytes.value_or(0));
  testBudgetSet.store(bytes.has_value());
}

std::optional<uint64_t> freeSpaceOf(const std::string& folder, std::string& reason) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) {
    reason = systemReason(errno);
    return std::nullopt;
  }
  // Blocks free to unprivileged writers times the fragment size: 1000 blocks of 4096 bytes give
  // 4096000 bytes.
  return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

}  // namespace quorvan::platform
