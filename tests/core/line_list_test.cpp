/*
 * Tests LineList, a list of lines addressed from 1 whose handles point into arenas of bytes. Lines
 * appended from another list share that list's bytes and keep them alive after it is cleared or
 * destroyed. exchange, replace and moveLinesTo move handles rather than bytes. Very long lines,
 * lengths around 65535 and compaction after rewrites are checked by reading the bytes back.
 */
#include "core/line_list.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;

TEST(LineList, AddressesLinesFromOne) {
  LineList list = makeLines({"a", "", "c"});
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.at(1), "a");
  EXPECT_EQ(list.at(2), "");
  EXPECT_EQ(list.at(3), "c");
  list.truncate(1);
  EXPECT_EQ(linesOf(list), std::vector<std::string>{"a"});
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST(LineList, SharedLinesOutliveTheListTheyCameFrom) {
  LineList kept;
  {
    LineList source = makeLines({std::string(3000, 'x'), "short"});
    kept.appendFrom(source, 2);
    kept.appendAll(source);
    EXPECT_EQ(kept.at(1).data(), source.at(2).data());  // the same bytes, not a copy
  }
  EXPECT_EQ(linesOf(kept), (std::vector<std::string>{"short", std::string(3000, 'x'), "short"}));
}

TEST(LineList, SharingFollowsArenasAddedLater) {
  LineList source = makeLines({"one"});
  LineList target;
  target.appendFrom(source, 1);
  LineList other = makeLines({"two"});
  // Both source lists are cleared before target is read, so target's second line survives only if
  // appendFrom also kept other's arena alive.
  source.appendAll(other);  // source now also refers to other's arena
  target.appendFrom(source, 2);
  other.clear();
  source.clear();
  EXPECT_EQ(linesOf(target), (std::vector<std::string>{"one", "two"}));
}

TEST(LineList, ReplaceAndExchangeMoveHandlesOnly) {
  LineList list = makeLines({"a", "b", "c"});
  const char* b = list.at(2).data();
  list.exchange(1, 2);
  EXPECT_EQ(list.at(1).data(), b);
  LineHandle slot;
  // exchangeWith swaps a line with an outside handle: an empty handle goes in and "c" comes out,
  // and a second swap hands the empty text back.
  list.exchangeWith(3, slot);
  EXPECT_EQ(slot.view(), "c");
  EXPECT_EQ(list.at(3), "");
  list.exchangeWith(3, slot);
  EXPECT_EQ(slot.view(), "");
  list.replace(3, "new");
  EXPECT_EQ(linesOf(list), (std::vector<std::string>{"b", "a", "new"}));
}

TEST(LineList, StoresLinesLongerThanAnArenaChunk) {
  std::string big(3 << 20, 'q');
  LineList list = makeLines({"a", big, "b"});
  EXPECT_EQ(list.at(2), big);
  EXPECT_EQ(list.at(3), "b");
}

// A handle carries lengths below 65535 itself and reaches longer texts through a record in the
// arena; both kinds must survive every way a handle moves.
TEST(LineList, LengthsAroundTheLongTextMarkSurviveEveryMove) {
  const std::vector<std::string> texts = {std::string(65534, 'a'), std::string(65535, 'b'),
                                          std::string(65536, 'c'), "", std::string(200000, 'd')};
  LineList target;
  {
    LineList source;
    for (const std::string& text : texts) source.append(text);
    for (int32_t i = 1; i <= source.count(); ++i) EXPECT_EQ(source.at(i), texts[size_t(i) - 1]);
    // Two exchanges restore the order while passing the 65535 and 65536 lengths through a handle
    // swap each way.
    source.exchange(2, 3);
    source.exchange(2, 3);
    target.appendAll(source);
    LineList moved;
    // Indexes here are 0-based, so the odd ones 1 and 3 move texts[1] and texts[3], while at()
    // counts from 1.
    source.moveLinesTo(moved, 2, [](size_t index) { return index % 2 == 1; });
    EXPECT_EQ(linesOf(moved), (std::vector<std::string>{texts[1], texts[3]}));
    EXPECT_EQ(linesOf(source), (std::vector<std::string>{texts[0], texts[2], texts[4]}));
  }
  EXPECT_EQ(linesOf(target), texts);  // records live as long as the bytes they describe
  for (int round = 0; round < 40; ++round)
    target.replace(5, std::string(4 << 20, char('e' + round % 3)));
  target.compactIfWasteful();
  EXPECT_LE(target.arenaBytes(), size_t(8) << 20);
  EXPECT_EQ(target.at(2), texts[1]);
  EXPECT_EQ(target.at(5), std::string(4 << 20, char('e' + 39 % 3)));
}

TEST(LineList, MovingLinesKeepsBothOrdersOverManyPages) {
  // Enough handles that vacated pages are given back in mid-walk.
  constexpr int32_t kLines = 3'000'000;
  LineList list;
  list.reserve(kLines);
  for (int32_t i = 0; i < kLines; ++i) list.append(std::to_string(i));
  LineList moved;
  // This moves every third index plus whole thousand-blocks where index/1000 is a multiple of 7,
  // so runs of moved lines span many pages.
  const auto movesIndex = [](size_t index) { return index % 3 == 0 || (index / 1000) % 7 == 0; };
  size_t moving = 0;
  for (size_t i = 0; i < size_t(kLines); ++i) moving += movesIndex(i);
  list.moveLinesTo(moved, moving, movesIndex);
  ASSERT_EQ(size_t(moved.count()), moving);
  ASSERT_EQ(size_t(list.count()), kLines - moving);
  // k and m walk the kept and moved lists from 1, so each list must keep the original relative
  // order.
  int32_t k = 1, m = 1;
  for (size_t i = 0; i < size_t(kLines); ++i) {
    const std::string text = std::to_string(i);
    if (movesIndex(i))
      ASSERT_EQ(moved.at(m++), text);
    else
      ASSERT_EQ(list.at(k++), text);
  }
}

TEST(LineList, CompactionDropsTheTextsOfRewrittenLines) {
  LineList list;
  for (int i = 0; i < 40; ++i) list.append(std::string(1 << 20, 'a'));
  for (int round = 0; round < 3; ++round) {
    for (int32_t i = 1; i <= list.count(); ++i)
      list.replace(i, std::string(1 << 20, char('b' + round)));
  }
  // 40 lines of 1 MiB written once and rewritten three times make 160 MiB, of which only the last
  // 40 MiB are live.
  EXPECT_GT(list.arenaBytes(), size_t(150) << 20);
  list.compactIfWasteful();
  EXPECT_LE(list.arenaBytes(), size_t(41) << 20);
  EXPECT_EQ(list.at(40), std::string(1 << 20, 'd'));
}

}  // namespace
}  // namespace quorvan
