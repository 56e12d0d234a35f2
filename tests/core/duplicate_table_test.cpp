#include "core/duplicate_table.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(MarkDuplicates, SlotsAreSizedForTheLinesAndKeptForLikeRuns) {
  DuplicateTable table;
  initDuplicateTable(table);
  EXPECT_EQ(table.slotCount(), DuplicateTable::kFirstSlots);
  std::vector<std::string> numbers;
  for (int i = 0; i < 300000; ++i) numbers.push_back(std::to_string(i % 100000));
  std::vector<TextView> texts(numbers.begin(), numbers.end());
  // Room for every line to be distinct (3/4 of 2^19 slots), however few are.
  Marked m = mark(table, texts);
  EXPECT_EQ(m.distinct, 100000);
  EXPECT_EQ(table.slotCount(), size_t(1) << 19);
  for (int i = 0; i < 300000; ++i) numbers[size_t(i)] = std::to_string(i);
  texts.assign(numbers.begin(), numbers.end());
  m = mark(table, texts);
  EXPECT_EQ(m.distinct, 300000);
  EXPECT_EQ(table.slotCount(), size_t(1) << 19);
  EXPECT_EQ(table.entries(), 300000u);
  // A smaller run that still needs over half the room keeps it; a far smaller one gives it back.
  texts.resize(200000);
  m = mark(table, texts);
  EXPECT_EQ(m.distinct, 200000);
  EXPECT_EQ(table.slotCount(), size_t(1) << 19);
  m = mark(table, {"x", "x"});
  EXPECT_EQ(m.marks, (std::vector<int>{0, 1}));
  EXPECT_EQ(table.slotCount(), DuplicateTable::kFirstSlots);
}

TEST(MarkDuplicates, SlotsBeyondWhatIsKeptAreGivenBackWhenTheRunEnds) {
  // Empty texts are skipped, but the run is sized for its lines: 4/3 of them is over 2^20.
  const size_t lines = DuplicateTable::kMostKeptSlots / 4 * 3 + 1;
  std::vector<TextView> texts(lines);
  texts[0] = "a";
  texts[lines - 1] = "a";
  DuplicateTable table;
  Marked m = mark(table, texts);
  EXPECT_EQ(m.distinct, 1);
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
