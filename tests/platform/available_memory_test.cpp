#include "platform/available_memory.h"

#include <gtest/gtest.h>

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
      {{1000, 4000, std::nullopt, std::nullopt, std::nullopt}, 800, 4000},
      {{1000, 4000, 500, 2000, std::nullopt}, 400, 2000},
      {{1000, 4000, 2000, 3000, 250}, 200, 250},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 0, 0},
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

TEST(AvailableMemory, FreeSpaceOfAFolder) {
  std::string reason;
  EXPECT_GT(freeSpaceOf("/tmp", reason).value_or(0), 0u);
  EXPECT_EQ(freeSpaceOf("/nonexistent/folder", reason), std::nullopt);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace quorvan::platform
