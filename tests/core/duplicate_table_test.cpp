#include "core/duplicate_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "tests/support/crc32.h"

namespace quorvan {
namespace {

// "k{Fjd" has the CRC-32 of "abc".
constexpr TextView kSameCrcAsAbc = "k{Fjd";

TEST(TextHash, SpreadsTextsThatShareACrc32) {
  EXPECT_EQ(testing::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(testing::crc32(kSameCrcAsAbc), testing::crc32("abc"));
  EXPECT_EQ(testing::crc32(testing::withCrc32("line 7,", 0x352441C2u)), 0x352441C2u);
  EXPECT_NE(textHash("abc", 1), textHash(kSameCrcAsAbc, 1));
  EXPECT_NE(textHash("abc", 1), textHash("abc", 2));
  // Every length up to two words and beyond, and texts differing in one byte only.
  std::vector<uint64_t> hashes;
  std::string text;
  for (int length = 0; length < 40; ++length) {
    for (int at = 0; at < length; ++at) {
      std::string changed = text;
      changed[size_t(at)] = 'y';
      hashes.push_back(textHash(changed, 5));
    }
    hashes.push_back(textHash(text, 5));
    text.push_back('x');
  }
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(std::adjacent_find(hashes.begin(), hashes.end()), hashes.end());
}

struct Marked {
  int32_t distinct;
  std::vector<int> marks;
};

Marked mark(DuplicateTable& table, const std::vector<TextView>& texts) {
  std::vector<bool> marks(texts.size(), false);
  std::atomic<int32_t> progress{-1};
  int32_t distinct = markDuplicates(table, texts, marks, progress);
  EXPECT_EQ(progress.load(), texts.empty() ? -1 : 100);
  return {distinct, std::vector<int>(marks.begin(), marks.end())};
}

TEST(MarkDuplicates, MarksLaterOccurrencesOnly) {
  struct Case {
    std::vector<TextView> texts;
    int32_t distinct;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {{"a", "b", "a", "c", "b"}, 3, {0, 0, 1, 0, 1}},
      {{"A", "a", "a ", "a", "A"}, 3, {0, 0, 0, 1, 1}},
      {{}, 0, {}},
      {{"", "x", "", "x", ""}, 1, {0, 0, 0, 1, 0}},  // empty texts: never marked or counted
      {{"aco56PH", "z", "aco56PH"}, 2, {0, 0, 1}},
      // Equal hashes, different texts: only the texts decide.
      {{"abc", kSameCrcAsAbc, "abc", kSameCrcAsAbc}, 2, {0, 0, 1, 1}},
  };
  DuplicateTable table;  // one table for every case: each run starts afresh
  for (const auto& c : cases) {
    Marked m = mark(table, c.texts);
    EXPECT_EQ(m.distinct, c.distinct);
    EXPECT_EQ(m.marks, c.marks);
  }
}

TEST(MarkDuplicates, TextsSharingOneCrc32AreLookedUpAtOnce) {
  // Two hundred thousand distinct texts with one CRC-32, each twice: a table that scanned them
  // one by one would take minutes.
  std::vector<std::string> shared;
  for (int i = 0; i < 200000; ++i) {
    shared.push_back(testing::withCrc32("line " + std::to_string(i) + ",", 0x352441C2u));
  }
  std::vector<TextView> texts(shared.begin(), shared.end());
  texts.insert(texts.end(), shared.rbegin(), shared.rend());
  DuplicateTable table;
  Marked m = mark(table, texts);
  EXPECT_EQ(m.distinct, 200000);
  std::vector<int> expected(200000, 0);
  expected.resize(400000, 1);
  EXPECT_EQ(m.marks, expected);
}

// Between the room that `distinct` texts need (3/4 of the slots used) and an eighth more plus
// the count's error.
void expectRoomFor(const DuplicateTable& table, size_t distinct) {
  EXPECT_GE(table.slotCount(), distinct / 3 * 4);
  EXPECT_LE(table.slotCount(), (distinct + distinct / 6 + 1024) / 3 * 4 + 4);
}

TEST(MarkDuplicates, SlotsAreSizedForTheDistinctTextsAndKeptForLikeRuns) {
  DuplicateTable table;
  initDuplicateTable(table);
  EXPECT_EQ(table.slotCount(), DuplicateTable::kFirstSlots);
  std::vector<std::string> numbers;
  for (int i = 0; i < 300000; ++i) numbers.push_back(std::to_string(i % 100000));
  std::vector<TextView> texts(numbers.begin(), numbers.end());
  // Room for the 100,000 distinct texts, counted ahead, not for all 300,000 lines.
  Marked m = mark(table, texts);
  EXPECT_EQ(m.distinct, 100000);
  expectRoomFor(table, 100000);
  for (int i = 0; i < 300000; ++i) numbers[size_t(i)] = std::to_string(i);
  texts.assign(numbers.begin(), numbers.end());
  m = mark(table, texts);
  EXPECT_EQ(m.distinct, 300000);
  expectRoomFor(table, 300000);
  EXPECT_EQ(table.entries(), 300000u);
  // A smaller run that still needs over half the room keeps it; a far smaller one gives it back.
  const size_t room = table.slotCount();
  texts.resize(200000);
  m = mark(table, texts);
  EXPECT_EQ(m.distinct, 200000);
  EXPECT_EQ(table.slotCount(), room);
  m = mark(table, {"x", "x"});
  EXPECT_EQ(m.marks, (std::vector<int>{0, 1}));
  EXPECT_EQ(table.slotCount(), DuplicateTable::kFirstSlots);
}

// A run that meets more texts than it made room for grows the table, whose size is no power of
// two, and still finds every text.
TEST(MarkDuplicates, TableGrowsPastTheRoomItWasGiven) {
  DuplicateTable table;
  table.startRun(200000);
  const size_t room = table.slotCount();
  EXPECT_NE(room & (room - 1), 0u);
  std::vector<std::string> numbers;
  for (int i = 0; i < 700000; ++i) numbers.push_back(std::to_string(i * 7));
  const std::vector<TextView> texts(numbers.begin(), numbers.end());
  const std::span<const TextView> all(texts);
  for (int32_t i = 0; i < 700000; ++i) {
    ASSERT_EQ(
        table.findOrEnter(all, texts[size_t(i)], textHash(texts[size_t(i)], table.seed()), i + 1),
        0);
  }
  EXPECT_EQ(table.slotCount(), room * 4);
  for (int32_t i = 0; i < 700000; ++i) {
    const std::string again = numbers[size_t(i)];
    ASSERT_EQ(table.findOrEnter(all, again, textHash(again, table.seed()), 0), i + 1);
  }
  const std::string other = "1";
  EXPECT_EQ(table.findOrEnter(all, other, textHash(other, table.seed()), 5), 0);
  table.endRun();
}

TEST(MarkDuplicates, SlotsBeyondWhatIsKeptAreGivenBackWhenTheRunEnds) {
  // Enough distinct texts that their room is over 2^20 slots.
  const size_t lines = DuplicateTable::kMostKeptSlots / 4 * 3 + 1000;
  std::vector<std::string> numbers;
  for (size_t i = 0; i < lines; ++i) numbers.push_back(std::to_string(i % (lines - 1)));
  const std::vector<TextView> texts(numbers.begin(), numbers.end());
  DuplicateTable table;
  Marked m = mark(table, texts);
  EXPECT_EQ(m.distinct, int32_t(lines - 1));
  EXPECT_EQ(m.marks[lines - 1], 1);
  EXPECT_EQ(table.slotCount(), DuplicateTable::kFirstSlots);
}

TEST(MarkDuplicates, BuildsTheTableOnFirstUse) {
  DuplicateTable table;
  EXPECT_FALSE(table.built());
  Marked m = mark(table, {"x", "x"});
  EXPECT_TRUE(table.built());
  EXPECT_EQ(m.marks, (std::vector<int>{0, 1}));
  EXPECT_EQ(table.slotCount(), DuplicateTable::kFirstSlots);
}

}  // namespace
}  // namespace quorvan
