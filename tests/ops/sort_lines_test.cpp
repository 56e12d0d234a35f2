/*
 * Tests the line sort in several ways: the full job for byte order, descending order and its
 * frame; a comparison with a step-by-step reference sort on one thread and with the two-halves
 * threshold lowered; the shell sort callback on two lines; and the reference itself. Lines are
 * compared as raw bytes, and sorting is expected to move line handles without copying any text.
 */
#include "ops/sort_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/job_runner.h"
#include "tests/support/files.h"
#include "tests/support/frame_trace.h"
#include "tests/support/recording_host.h"
#include "tests/support/sort_reference.h"
#include "tests/support/two_halves_threshold.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using testing::RecordingHost;
using testing::sortLinesCallback;
using testing::sortWorkingLines;
using Lines = std::vector<std::string>;

Lines sortedByJob(const Lines& lines, bool descending, RecordingHost& host) {
  EngineState state;
  state.store.workingLines = makeLines(lines);
  // The descending check box decides the direction, and the job must end at progress 100.
  host.setChecked(kDescendingBoxName, descending);
  Job job(state, host);
  runJob(job, kSortLinesOperation.steps);
  EXPECT_EQ(state.store.progress(), 100);
  return linesOf(state.store.workingLines);
}

TEST(SortLines, OpensAndClosesTheFrameWithoutMessage) {
  RecordingHost host;
  EXPECT_EQ(sortedByJob({"b", "a", "c"}, false, host), (Lines{"a", "b", "c"}));
  EXPECT_EQ(host.calls(), testing::jobFrameTrace(3));
}

TEST(SortLines, OrdersByBytesAndDescendingIsTheExactReverse) {
  // Each case lists the expected ascending result, and descending must be its exact reverse. The
  // orders show plain byte comparison: "10" before "9", "A" before "a", a prefix before its longer
  // lines, and the two-byte text after all ASCII.
  const struct {
    Lines lines;
    Lines ascending;
  } cases[] = {
      {{"b", "a", "c", "a"}, {"a", "a", "b", "c"}},
      {{"9", "10", "A", "a", "", "\xD6\xD0"}, {"", "10", "9", "A", "a", "\xD6\xD0"}},
      {{"a ", "a", "ab", "a", "a "}, {"a", "a", "a ", "a ", "ab"}},
      {{}, {}},
      {{"x"}, {"x"}},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    EXPECT_EQ(sortedByJob(c.lines, false, host), c.ascending);
    Lines descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(sortedByJob(c.lines, true, host), descending);
    EXPECT_TRUE(host.messages().empty());
  }
}

// The fast sort against the step-by-step reference, on one thread and with the two-thread
// threshold lowered so that short lists are sorted in halves and merged.
TEST(SortLines, GivesTheReferencesBytesOnOneAndTwoThreads) {
  std::mt19937 random(7);
  // Thresholds of 2 and 5 force even short lists down the split-and-merge path, while
  // kTwoHalvesFrom keeps the normal split point.
  for (size_t threshold : {kTwoHalvesFrom, size_t(2), size_t(5)}) {
    testing::LoweredTwoHalvesFrom lowered(threshold);
    for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(17), size_t(800)}) {
      Lines lines(count);
      for (auto& line : lines) {
        // The adjacent literals join into six bytes, and one of them is picked as the repeated
        // first character, so a line may start with a lone high byte. A number and up to 17 x's
        // follow, which gives many ties and shared prefixes.
        line.assign(1 + random() % 3,
                    "\xD6\xD0"
                    "aZ9 "[random() % 6]);
        line += std::to_string(random() % 50) + std::string(random() % 18, 'x');
      }
      for (bool descending : {false, true}) {
        EngineState reference;
        reference.store.workingLines = makeLines(lines);
        sortWorkingLines(reference, descending);
        RecordingHost host;
        EXPECT_EQ(sortedByJob(lines, descending, host), linesOf(reference.store.workingLines))
            << threshold << " " << count << " " << descending;
      }
    }
  }
}

TEST(SortLinesCallback, TwoLinesMakeFourCallsAndProgressSix) {
  EngineState state;
  state.store.workingLines = makeLines({"b", "a"});
  // The callback reads the line count and its running call count from state.sort, so both are set
  // by hand before sorting.
  state.sort.count = 2;
  state.sort.calls = 0;
  std::vector<std::string> calls;
  LineHandle pivot;
  shellSort(
      2,
      [&](SortRequest request, int32_t index, int32_t source) {
        // This array is indexed by the SortRequest value, so its order has to match the enum's
        // order.
        const char* names[] = {"move ", "save ", "store ", "compare "};
        std::string call = names[int(request)];
        if (request == SortRequest::MoveElement) call += std::to_string(source) + ">";
        calls.push_back(call + std::to_string(index));
        return sortLinesCallback(state, pivot, request, index, source);
      },
      false);
  EXPECT_EQ(calls, (std::vector<std::string>{"save 2", "compare 1", "move 1>2", "store 1"}));
  EXPECT_EQ(state.store.progress(), 6);  // ((4 / 30) / 2) x 100
  EXPECT_EQ(linesOf(state.store.workingLines), (Lines{"a", "b"}));
  EXPECT_TRUE(pivot.empty());
}

TEST(SortWorkingLines, MovesHandlesOnlyAndKeepsEveryLine) {
  std::mt19937 random(11);
  Lines lines(1000);
  for (auto& line : lines) line = std::to_string(random() % 100000);  // repeats included
  EngineState state;
  state.store.workingLines = makeLines(lines);
  const auto before = state.store.workingLines.handles();
  std::multiset<const char*> addresses;
  for (TextView line : before) addresses.insert(line.data());
  const size_t bytes = state.store.workingLines.arenaBytes();

  const LineHandle pivot = sortWorkingLines(state, false);

  Lines expected = lines;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(linesOf(state.store.workingLines), expected);
  std::multiset<const char*> after;
  for (TextView line : state.store.workingLines.handles()) after.insert(line.data());
  // Equal multisets of text addresses, together with the unchanged arena size, show that the sort
  // only rearranged handles.
  EXPECT_EQ(after, addresses) << "a line was copied, lost or doubled";
  EXPECT_EQ(state.store.workingLines.arenaBytes(), bytes);
  EXPECT_TRUE(pivot.empty());
  // The progress value is not clamped: on a list this size it passes 100.
  EXPECT_GT(state.store.progress(), 100);
}

}  // namespace
}  // namespace quorvan
