/*
 * Tests two list operations: shuffling the working lines, and growing or shrinking the list by a
 * count typed in a box. The shuffle runs through the full job steps to check the permutation, the
 * frame calls and the progress. Its exchange loop and position draw are then tested on their own
 * against a step-by-step replay of the random generator. The blank-line operation runs with no
 * frame and is checked for its list, its host calls, and that the removed lines and the progress
 * stay untouched.
 */
#include "ops/shuffle_blank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/job_runner.h"
#include "core/random.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using testing::RecordingHost;

std::vector<std::string> shuffled(const std::vector<std::string>& lines) {
  EngineState state;
  state.store.workingLines = makeLines(lines);
  RecordingHost host;
  Job job(state, host);
  runJob(job, kShuffleLinesOperation.steps);
  EXPECT_EQ(state.store.progress(), 100);
  // A shuffle reports the list size exactly once through setItemCount and shows no message.
  EXPECT_EQ(host.calls("setItemCount"),
            (std::vector<std::string>{"setItemCount " + std::to_string(lines.size())}));
  EXPECT_TRUE(host.messages().empty());
  return linesOf(state.store.workingLines);
}

TEST(ShuffleLines, KeepsEveryLineAndTwoQuickRunsDiffer) {
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) lines.push_back("line" + std::to_string(i % 400));  // duplicates
  lines.push_back("");
  lines.push_back("");

  std::vector<std::string> first = shuffled(lines);
  std::vector<std::string> second = shuffled(lines);
  // Two runs started back to back must differ, so the shuffle cannot start from a fixed state.
  // Sorting both results and the input then proves that every line survives exactly once,
  // duplicates and the two empty lines included.
  EXPECT_NE(first, second);
  EXPECT_NE(first, lines);
  for (auto* result : {&first, &second}) {
    std::sort(result->begin(), result->end());
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(first, lines);
  EXPECT_EQ(second, lines);
}

TEST(ShuffleLines, EmptyAndSingleLineListsStayAsTheyAre) {
  EXPECT_EQ(shuffled({}), std::vector<std::string>{});
  EXPECT_EQ(shuffled({"only"}), std::vector<std::string>{"only"});
}

// On a long list the lines must really move: a partner drawn from the whole list leaves a line
// about a third of the list away from where it was; partners confined to the first 32,768
// positions leave that mean near 62,000.
TEST(ShuffleLines, PartnersComeFromTheWholeList) {
  constexpr int kCount = 1'000'000;
  EngineState state;
  LineList& list = state.store.workingLines;
  list.reserve(kCount);
  for (int i = 1; i <= kCount; ++i) list.append(std::to_string(i));
  RecordingHost host;
  Job job(state, host);
  runJob(job, kShuffleLinesOperation.steps);

  ASSERT_EQ(list.count(), kCount);
  std::vector<bool> seen(kCount + 1, false);
  double distance = 0;
  for (int position = 1; position <= kCount; ++position) {
    const int original = std::atoi(std::string(list.at(position)).c_str());
    ASSERT_GE(original, 1);
    ASSERT_LE(original, kCount);
    // Each original number must occur exactly once, so the result is a permutation of
    // 1..1,000,000.
    ASSERT_FALSE(seen[size_t(original)]);
    seen[size_t(original)] = true;
    distance += std::abs(position - original);
  }
  // The mean displacement must exceed 250,000 positions, a quarter of the list.
  EXPECT_GT(distance / kCount, 250'000.0);
}

// The partners are drawn ahead of the exchanges; the result must be that of drawing each one
// at its exchange, on lists shorter and longer than the draws kept ahead.
TEST(ShuffleLines, ExchangesFollowTheGeneratorStepByStep) {
  for (int count : {0, 1, 2, 15, 16, 17, 40, 100'003}) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(std::to_string(i));
    std::vector<std::string> expected = texts;
    setRandomState(777);
    for (int i = 1; i <= count; ++i) {
      // Reference: line i is exchanged with a 1-based position drawn over the whole count, one
      // draw per line, in order.
      std::swap(expected[size_t(i) - 1], expected[size_t(drawPosition(count)) - 1]);
    }
    // This is the generator's next value after the reference draws; if the job leaves the
    // generator at the same point, it made exactly count draws.
    const int32_t stateAfter = nextRandom();

    LineList lines = makeLines(texts);
    std::atomic<int32_t> progress{0};
    setRandomState(777);
    exchangeWithDrawnPartners(lines, progress);
    EXPECT_EQ(linesOf(lines), expected) << count << " lines";
    EXPECT_EQ(nextRandom(), stateAfter) << "exactly one draw per line";
    // An empty list reports no progress; any other list ends at 100.
    EXPECT_EQ(progress.load(), count > 0 ? 100 : 0);
  }
}

TEST(ShuffleLines, DrawPositionCoversTheWholeRange) {
  setRandomState(12345);
  constexpr int32_t kCount = 2'000'000'000;
  int32_t highest = 0;
  for (int i = 0; i < 1000; ++i) {
    int32_t r = drawPosition(kCount);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, kCount);
    highest = std::max(highest, r);
  }
  // Over 1000 draws the highest must pass 1,800,000,000 (kCount / 10 * 9), which draws confined to
  // a small range could never reach.
  EXPECT_GT(highest, kCount / 10 * 9);
  EXPECT_EQ(drawPosition(1), 1);
}

struct BlankCase {
  const char* count;
  int lines;
  std::vector<std::string> expected;
};

TEST(AppendBlankLines, ChangesTheCountOnTheCallingThreadWithoutAFrame) {
  const std::vector<std::string> five = {"1", "2", "3", "4", "5"};
  for (const BlankCase& c : {
           // A positive count appends that many empty lines, even to an empty list. A negative
           // count drops lines from the end. Zero, unparsable text and INT32_MIN leave all five
           // lines.
           BlankCase{"3", 5, {"1", "2", "3", "4", "5", "", "", ""}},
           BlankCase{"-2", 5, {"1", "2", "3"}},
           BlankCase{"-5", 5, {}},
           BlankCase{"0", 5, five},
           BlankCase{"abc", 5, five},
           // More lines to drop than there are: nothing is discarded.
           BlankCase{"-6", 5, five},
           BlankCase{"-2147483648", 5, five},
           BlankCase{"2", 0, {"", ""}},
       }) {
    EngineState state;
    state.store.workingLines =
        makeLines(std::vector<std::string>(five.begin(), five.begin() + c.lines));
    state.store.removedLines = makeLines({"kept"});
    state.store.setProgress(42);
    RecordingHost host;
    host.setText("编辑框31", c.count);
    Job job(state, host, FrameKind::None);
    runJob(job, kAppendBlankLinesOperation.steps);
    EXPECT_EQ(linesOf(state.store.workingLines), c.expected) << c.count;
    // Without a frame, the only host calls clear the view and set its new count, even when the
    // list did not change.
    EXPECT_EQ(host.calls(), (std::vector<std::string>{
                                "clearItems", "setItemCount " + std::to_string(c.expected.size())}))
        << c.count;
    EXPECT_EQ(linesOf(state.store.removedLines), std::vector<std::string>{"kept"});
    EXPECT_EQ(state.store.progress(), 42);
  }
}

TEST(AppendBlankLines, EmptyBoxDoesNothingAtAll) {
  EngineState state;
  state.store.workingLines = makeLines({"a"});
  RecordingHost host;
  Job job(state, host, FrameKind::None);
  runJob(job, kAppendBlankLinesOperation.steps);
  // With nothing in the box the operation returns before it touches the view.
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(linesOf(state.store.workingLines), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace quorvan
