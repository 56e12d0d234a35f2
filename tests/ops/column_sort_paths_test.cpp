// Long lists take other ways through the column sort; their bytes must be the engine's.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/columns.h"
#include "core/compare_text.h"
#include "core/engine_state.h"
#include "core/job_runner.h"
#include "core/numbers.h"
#include "ops/column_sort.h"
#include "tests/support/files.h"
#include "tests/support/key_shapes.h"
#include "tests/support/recording_host.h"
#include "tests/support/step_by_step_sort.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using testing::RecordingHost;
using Lines = std::vector<std::string>;

// The engine call by call, through the job's own callback.
Lines engineOrder(const Lines& lines, bool numeric, bool descending) {
  // Builds the keys itself in line order, from column 2 split on ",", and sorts with shellSort
  // through columnSortCallback. The result is the engine order that the job's fast path must match
  // byte for byte.
  EngineState state;
  state.store.workingLines = makeLines(lines);
  ColumnSortWork work(state, numeric);
  for (TextView line : state.store.workingLines) {
    TextView key = columnValue(line, ",", 2, Encoding::Gbk);
    if (numeric) {
      work.numberKeys.push_back(toNumber(key, Encoding::Gbk));
    } else {
      work.textKeys.push_back(key);
    }
  }
  state.sort.count = state.store.workingLines.count();
  shellSort(
      state.sort.count,
      [&work](SortRequest request, int32_t index, int32_t source) {
        return columnSortCallback(work, request, index, source);
      },
      descending);
  return linesOf(state.store.workingLines);
}

// The same delimiter and column reach the job through the host's boxes, with the two check boxes
// choosing numeric and descending order.
Lines jobOrder(const Lines& lines, bool numeric, bool descending) {
  EngineState state;
  state.store.workingLines = makeLines(lines);
  RecordingHost host;
  host.setText("编辑框1", ",");
  host.setText("编辑框33", "2");
  host.setChecked(kColumnSortNumericBox, numeric);
  host.setChecked(kColumnSortDescendingBox, descending);
  Job job(state, host);
  runJob(job, kSortByColumnOperation.steps);
  // Progress at 100 shows the job ran to its end rather than being refused.
  EXPECT_EQ(state.store.progress(), 100);
  return linesOf(state.store.workingLines);
}

// Lines "i,key": every line is unique, so a tie order that differs from the engine's shows.
Lines keyedLines(size_t count, bool withTies, unsigned seed) {
  std::mt19937 random(seed);
  Lines lines;
  for (size_t i = 0; i < count; ++i) {
    // Without ties, i * 7919 % 100003 stays distinct for i below 100003, because 100003 is prime
    // and does not divide 7919. With ties, values 0 to 299 give keys 0.00 to 2.99 over and over.
    // Value 1234 is written "12.34".
    const uint32_t value = withTies ? random() % 300 : uint32_t(i * 7919 % 100003);
    std::string key =
        std::to_string(value / 100) + "." + char('0' + value % 100 / 10) + char('0' + value % 10);
    // random() is drawn here in both modes, so about one line in 50 loses its key.
    if (random() % 50 == 0) key = "";  // a line without the column: key empty, number 0
    // Without ties an emptied key becomes a unique negative one, "-5.5" for i = 4, so no two keys
    // tie.
    if (!withTies && key.empty()) key = "-" + std::to_string(i + 1) + ".5";
    lines.push_back(std::to_string(i) + "," + key);
  }
  return lines;
}

TEST(ColumnSortPaths, LongListsGiveTheEnginesBytes) {
  // 900 lines above the threshold makes the job take the long-list path.
  const size_t count = size_t(kFastColumnSortFrom) + 900;
  for (bool withTies : {false, true}) {
    const Lines lines = keyedLines(count, withTies, withTies ? 7 : 8);
    for (bool numeric : {false, true}) {
      for (bool descending : {false, true}) {
        EXPECT_EQ(jobOrder(lines, numeric, descending), engineOrder(lines, numeric, descending))
            << "ties " << withTies << " numeric " << numeric << " descending " << descending;
      }
    }
  }
}

TEST(ColumnSortPaths, NumbersWithinTheToleranceKeepTheEnginesOrder) {
  // All keys differ as text, but pairs lie within 1e-7 of each other: they count as equal.
  Lines lines;
  for (size_t i = 0; i < size_t(kFastColumnSortFrom) + 100; ++i) {
    lines.push_back("x" + std::to_string(i) + "," + std::to_string(i / 2) + ".0000000" +
                    std::to_string(i % 2 + 1));
  }
  // Shuffling makes equal pairs arrive in either order, so a tie order that differs from the
  // engine's would show.
  std::shuffle(lines.begin(), lines.end(), std::mt19937(3));
  EXPECT_EQ(jobOrder(lines, true, false), engineOrder(lines, true, false));
}

// The job against the engine written out step by step, over the shapes that once made it crawl.
Lines referenceOrder(const Lines& lines, bool numeric, bool descending) {
  // Keys and numbers come from the same columnValue and toNumber calls as the job, then
  // stepByStepOrder gives the reference index order.
  std::vector<TextView> keys;
  std::vector<double> numbers;
  for (const std::string& line : lines) {
    keys.push_back(columnValue(line, ",", 2, Encoding::Gbk));
    numbers.push_back(toNumber(keys.back(), Encoding::Gbk));
  }
  const std::vector<uint32_t> order =
      numeric ? testing::stepByStepOrder<double>(numbers, compareNumbers, descending)
              : testing::stepByStepOrder<TextView>(keys, compareText, descending);
  Lines sorted;
  for (uint32_t i : order) sorted.push_back(lines[i]);
  return sorted;
}

TEST(ColumnSortPaths, ShapedKeysGiveTheEnginesBytes) {
  for (testing::KeyShape shape : testing::kKeyShapes) {
    for (size_t count :
         {size_t(kFastColumnSortFrom) - 1, size_t(kFastColumnSortFrom) + 3, size_t(70001)}) {
      const std::vector<std::string> keys = testing::shapedKeys(shape, count, 23);
      Lines lines;
      for (size_t i = 0; i < count; ++i) lines.push_back("r" + std::to_string(i) + "," + keys[i]);
      for (bool numeric : {false, true}) {
        for (bool descending : {false, true}) {
          SCOPED_TRACE(std::string(testing::shapeName(shape)) + " " + std::to_string(count) +
                       (numeric ? " numeric" : " text") + (descending ? " descending" : ""));
          // ASSERT stops at the first mismatch instead of reporting every later shape and count.
          ASSERT_EQ(jobOrder(lines, numeric, descending),
                    referenceOrder(lines, numeric, descending));
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvan
