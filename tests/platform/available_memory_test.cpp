#include "platform/available_memory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/memory_limit.h"

namespace quorvan::platform {
namespace {

TEST(AvailableMemory, ReadsMeminfoInBytes) {
  const std::string meminfo =
      "MemTotal:       24000000 kB\nMemFree:          100 kB\nMemAvailable:   8000000 kB\n";
  EXPECT_EQ(meminfoValue(meminfo, "MemTotal"), uint64_t(24000000) * 1024);
  EXPECT_EQ(meminfoValue(meminfo, "MemAvailable"), uint64_t(8000000) * 1024);
  EXPECT_EQ(meminfoValue(meminfo, "Mem"), std::nullopt);
  EXPECT_EQ(meminfoValue(meminfo, "SwapTotal"), std::nullopt);
}

TEST(AvailableMemory, BudgetIsTheLeastSourceLessAFifth) {
  struct Case {
    MemorySources sources;
    uint64_t budget;
    uint64_t total;
  };
  const Case cases[] = {
      {{1000, 4000, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 800, 4000},
      {{1000, 4000, 500, 2000, std::nullopt, std::nullopt}, 400, 2000},
      {{1000, 4000, 2000, 3000, 250, 250}, 200, 250},
      // A process limit counts what is left of it beyond what the process has mapped.
      {{1000, 4000, 2000, 3000, 600, 100}, 80, 600},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(budgetFrom(c.sources), c.budget);
    EXPECT_EQ(usableTotalFrom(c.sources), c.total);
  }
}

TEST(AvailableMemory, TheSystemGivesSomeAndATestMaySetIt) {
  EXPECT_GT(availableMemoryBudget(), 0u);
  EXPECT_GE(usableMemoryTotal(), availableMemoryBudget());
  setAvailableMemoryForTesting(uint64_t(65536));
  EXPECT_EQ(availableMemoryBudget(), 65536u);
  setAvailableMemoryForTesting(std::nullopt);
  EXPECT_GT(availableMemoryBudget(), 65536u);
}

// For real: under an address-space limit the budget is what the limit leaves, less a fifth,
// however much the machine has free.
TEST(AvailableMemory, AnAddressSpaceLimitBindsTheBudget) {
  if (testing::kSanitized) GTEST_SKIP() << "address-space limit under a sanitizer";
  constexpr uint64_t kRoom = uint64_t(64) << 20;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!testing::limitAddressSpaceToCurrentPlus(kRoom)) _exit(77);
    const uint64_t budget = availableMemoryBudget();
    // The process maps a little more between the limit and the reading.
    _exit(budget <= kRoom / 5 * 4 && budget >= kRoom / 2 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot limit";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(AvailableMemory, FreeSpaceOfAFolder) {
  std::string reason;
  EXPECT_GT(freeSpaceOf("/tmp", reason).value_or(0), 0u);
  EXPECT_EQ(freeSpaceOf("/nonexistent/folder", reason), std::nullopt);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace quorvan::platform
