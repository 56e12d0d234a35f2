// Subtraction, column sort, shuffle and blank lines beyond memory against the window's jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/columns.h"
#include "core/job_runner.h"
#include "core/random.h"
#include "io/import_export.h"
#include "ops/column_sort.h"
#include "ops/shuffle_blank.h"
#include "ops/subtract_file.h"
#include "spill/beyond_memory.h"
#include "spill/spilled_chain_sort.h"
#include "tests/support/files.h"
#include "tests/support/random_records.h"
#include "tests/support/recording_host.h"

namespace quorvan::spill {
namespace {

using testing::linesOf;
using testing::RecordingHost;
using testing::TempDir;
using Lines = std::vector<std::string>;

// 64 KiB (65536 bytes): the share of the budget left for line texts, and the unit of the over-long
// lines in the shapes below.
constexpr uint64_t kTinyBudget = 64 << 10;

// An output that never fails: it keeps every line it is given and whether `begin` was told of a
// byte order mark, so both can be compared with the store after an in-memory job.
struct Collected : LineOutput {
  bool mark = false;
  Lines lines;
  bool begin(bool byteOrderMark) override {
    mark = byteOrderMark;
    return true;
  }
  bool line(TextView text) override {
    lines.emplace_back(text);
    return true;
  }
};

// What the in-memory job leaves in the store: the working lines, the removed lines and the mark
// flag.
struct Result {
  Lines kept;
  Lines removed;
  bool mark = false;
};

// Imports `path` as the window does, then `settle` fills the panel and runs the job.
template <class Settle>
Result inMemory(const std::string& path, Settle settle) {
  EngineState state;
  RecordingHost host;
  // The host answers the import's file dialog with `path`; the import job is scoped so it is gone
  // before `settle` builds its own Job on the same state.
  host.answerDialog(path);
  {
    Job job(state, host, FrameKind::File);
    runJob(job, kImportSteps);
  }
  // The comma matches the "," separators the beyond-memory keys are given, so both sides split
  // columns alike.
  host.setText(kDelimiterBoxName, ",");
  settle(state, host);
  return {linesOf(state.store.workingLines), linesOf(state.store.removedLines),
          state.store.byteOrderMark};
}

// Records "KEY,AMOUNT,PADDING" with keys drawn from `distinct`, so that many tie, and lines of
// many lengths.
std::string records(int lines, uint32_t distinct, uint32_t seed, std::string_view prefix,
                    std::string_view end) {
  static constexpr std::string_view kSigns[] = {"", "-"};
  static constexpr std::string_view kPaddings[] = {"", "x", "xxxxxxxxxxxxxxxx",
                                                   "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
  // A single key prefix, drawn from `distinct` values, so a small `distinct` against many lines
  // gives many ties.
  const std::string_view keys[] = {prefix};
  const testing::RandomField fields[] = {{keys, distinct}, {kSigns, 2000, -1000}, {kPaddings}};
  const std::string_view ends[] = {end};
  return testing::randomRecords(lines, seed, {fields, 0, ends});
}

// Counts newlines plus one, so a last line without an ending still counts: "b,1\na,2" gives 2, and
// the empty text gives 1. The budgets below are sized from this count.
uint64_t linesIn(const std::string& bytes) {
  return uint64_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
}

// A named input: the name goes into the failure trace and the bytes are written as the file.
struct Shape {
  const char* name;
  std::string bytes;
};

std::vector<Shape> shapes() {
  std::vector<Shape> all;
  all.push_back({"random records", records(60000, 9000, 1, "k", "\r\n")});
  all.push_back({"GBK", records(20000, 3000, 2, "\xD6\xD0\xCE\xC4", "\r\n")});
  all.push_back({"UTF-8", records(20000, 3000, 3, "\xE4\xB8\xAD\xE6\x96\x87", "\n")});
  // The three leading bytes are the mark, so `Collected::mark` must come back true, as the store's
  // does.
  all.push_back(
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + records(5000, 100, 4, "\xE4\xB8\xAD", "\n")});
  all.push_back({"all lines equal", [] {
                   std::string text;
                   // Every key ties, so any order the sort gives is set by how it treats ties.
                   for (int i = 0; i < 30000; ++i) text += "13800138000,1\r\n";
                   return text;
                 }()});
  // Each long line is 3 × 64 KiB plus ",2" or ",3", larger than the whole text share of the
  // budget.
  all.push_back({"one line longer than the budget",
                 "b,1\n" + std::string(3 * kTinyBudget, 'x') + ",2\na,1\n" +
                     std::string(3 * kTinyBudget, 'x') + ",3\nb,2\n"});
  // Long lines whose key sorts last among many short ones: the range of positions that takes
  // them outgrows its share and is split again.
  all.push_back({"long lines sorting together", [] {
                   std::string text;
                   for (int i = 0; i < 20000; ++i) {
                     text += i % 1000 == 7 ? "~long," + std::string(30000, 'y') + "\r\n"
                                           : "k" + std::to_string(i % 77) + ",1\r\n";
                   }
                   return text;
                 }()});
  // Numbers closer than the tolerance to their neighbours but not to their run's ends, whose
  // order among themselves the engine decides by insertion on their values.
  all.push_back({"numbers within the tolerance", [] {
                   std::mt19937 random(6);
                   std::string text;
                   char number[32];
                   for (int i = 0; i < 20000; ++i) {
                     // Values are 1 + k·6e-8 for k in 0..99, printed to ten decimals (k = 3 gives
                     // 1.0000001800), under keys k0 to k49.
                     std::snprintf(number, sizeof number, "%.10f", 1 + (random() % 100) * 6e-8);
                     text += "k" + std::to_string(random() % 50) + "," + number + "\n";
                   }
                   return text;
                 }()});
  // A single line with no line ending.
  all.push_back({"one line", "13800138000,5"});
  all.push_back({"empty", ""});
  // The Shape's string is built from a C string, so it stops at the embedded NUL: the file holds
  // only "b,1\r\na,2\r\nb\r\n".
  all.push_back({"stopped by NUL", "b,1\r\na,2\r\nb\r\n\0c,1\r\n"});
  return all;
}

class Reordering : public ::testing::Test {
 protected:
  // A budget that holds the order a line needs and leaves the texts 64 KiB.
  SpillPlace place(uint64_t lines, spill::Reordering kind) {
    // Both folders are the fixture's spill directory. The budget is the engine's order size for
    // `lines` lines plus the 64 KiB text share.
    SpillPlace place;
    place.folder = spillDir.path();
    place.shownFolder = spillDir.path();
    place.budget = engineOrderBytes(lines, kind) + kTinyBudget;
    return place;
  }
  void TearDown() override {
    // Every spill file must be gone once a test ends. The open-file setting goes back to 0 so the
    // next test starts from it.
    EXPECT_TRUE(testing::listFolder(spillDir.path()).empty());
    setMostOpenFilesForTesting(0);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    // Rewrites the same file name on each call, so each case overwrites the last case's input.
    const std::string path = dir.file(name);
    testing::writeFile(path, bytes);
    return path;
  }
  TempDir dir;
  TempDir spillDir;
};

TEST_F(Reordering, SubtractGivesTheInMemoryBytes) {
  // The comparison files: part of the input's keys and lines, empty, the input itself.
  const std::vector<std::pair<const char*, std::string>> comparisons = {
      {"some",
       records(30000, 9000, 1, "k", "\r\n") + records(3000, 3000, 2, "\xD6\xD0\xCE\xC4", "\r\n")},
      {"empty", ""},
      {"only empty lines", "\r\n\r\n"},
  };
  // Each case runs with the open-file setting at 0 and at 3.
  for (size_t files : {size_t(0), size_t(3)}) {
    setMostOpenFilesForTesting(files);
    for (const Shape& shape : shapes()) {
      const std::string input = write("in.txt", shape.bytes);
      std::vector<std::pair<std::string, std::string>> against;
      for (const auto& [name, bytes] : comparisons) against.emplace_back(name, bytes);
      // Subtracting the input from itself is added for each shape, next to the fixed comparison
      // files.
      against.emplace_back("the input itself", shape.bytes);
      for (const auto& [name, bytes] : against) {
        const std::string compared = write("compare.txt", bytes);
        for (bool byColumn : {false, true}) {
          SCOPED_TRACE(std::string(shape.name) + " less " + name + (byColumn ? " by column" : "") +
                       " files " + std::to_string(files));
          const Result want = inMemory(input, [&](EngineState& state, RecordingHost& host) {
            host.setText(byColumn ? kSubtractByColumnPathBox : kSubtractPathBox, compared);
            host.setText(kSubtractSourceColumnBox, "1");
            host.setText(kSubtractCompareColumnBox, "1");
            Job job(state, host);
            runJob(job,
                   byColumn ? kSubtractFileByColumnOperation.steps : kSubtractFileOperation.steps);
          });
          platform::InputFile file;
          ASSERT_TRUE(file.open(input));
          // Column 0 on both sides stands for the whole line when not subtracting by column.
          SubtractKey key{Text(compared), byColumn ? 1 : 0, byColumn ? 1 : 0, ",", ","};
          Collected kept, removed;
          std::atomic<int32_t> progress{0};
          // Only the by-column subtraction gets the order budget; whole-line subtraction must work
          // with the 64 KiB text share alone.
          SpillPlace at = place(linesIn(shape.bytes), spill::Reordering::TextKeys);
          if (!byColumn) at.budget = kTinyBudget;
          const SpillOutcome got = subtractBeyondMemory(file, Text(input), EncodingChoice::Auto,
                                                        key, at, kept, &removed, progress);
          ASSERT_EQ(got.kind, SpillOutcome::Kind::Done) << got.message;
          EXPECT_EQ(kept.lines, want.kept);
          EXPECT_EQ(removed.lines, want.removed);
          EXPECT_EQ(kept.mark, want.mark);
          // The outcome's removed count must equal the number of lines the store removed.
          EXPECT_EQ(got.removed, int64_t(want.removed.size()));
        }
      }
    }
  }
}

TEST_F(Reordering, ColumnSortGivesTheInMemoryBytes) {
  for (size_t files : {size_t(0), size_t(3)}) {
    setMostOpenFilesForTesting(files);
    for (const Shape& shape : shapes()) {
      const std::string input = write("in.txt", shape.bytes);
      // Bit 0 of `mode` selects numeric and bit 1 descending: mode 3 is a numeric descending sort.
      for (int mode = 0; mode < 4; ++mode) {
        const bool numeric = mode & 1;
        const bool descending = mode & 2;
        for (int32_t column : {1, 2}) {
          SCOPED_TRACE(std::string(shape.name) + (numeric ? " numeric" : "") +
                       (descending ? " descending" : "") + " column " + std::to_string(column) +
                       " files " + std::to_string(files));
          const Result want = inMemory(input, [&](EngineState& state, RecordingHost& host) {
            host.setText(kColumnSortColumnBox, std::to_string(column));
            host.setChecked(kColumnSortNumericBox, numeric);
            host.setChecked(kColumnSortDescendingBox, descending);
            Job job(state, host);
            runJob(job, kSortByColumnOperation.steps);
          });
          platform::InputFile file;
          ASSERT_TRUE(file.open(input));
          // `compareNumbers` is passed in as the comparison, the same one the in-memory sort is
          // checked against here.
          const ColumnSortKey key{column, ",", ",", numeric, descending, compareNumbers};
          Collected sorted;
          std::atomic<int32_t> progress{0};
          // Numeric sorts are budgeted as number keys, the others as text keys.
          SpillPlace at = place(linesIn(shape.bytes), numeric ? spill::Reordering::NumberKeys
                                                              : spill::Reordering::TextKeys);
          // Numbers that tie only through their neighbours keep their values too (12 bytes a
          // line, a byte a rank); a budget that also holds the order's passes in memory runs
          // them there.
          if (numeric) at.budget += 13 * linesIn(shape.bytes);
          if (files == 0) at.budget += 32 * linesIn(shape.bytes);
          const SpillOutcome got = sortByColumnBeyondMemory(file, Text(input), EncodingChoice::Auto,
                                                            key, at, sorted, progress);
          ASSERT_EQ(got.kind, SpillOutcome::Kind::Done) << got.message;
          EXPECT_EQ(sorted.lines, want.kept);
          EXPECT_EQ(sorted.mark, want.mark);
        }
      }
    }
  }
}

TEST_F(Reordering, ShuffleAndBlankLinesGiveTheInMemoryBytes) {
  for (const Shape& shape : shapes()) {
    SCOPED_TRACE(shape.name);
    const std::string input = write("in.txt", shape.bytes);
    // The same draws from the same state: the very order of the job.
    const Result want = inMemory(input, [](EngineState& state, RecordingHost&) {
      // Setting the same seed before each side makes both draw the same positions, so the orders
      // must match line for line.
      setRandomState(20261214);
      exchangeWithDrawnPartners(state.store.workingLines, state.store.progressPercent);
    });
    platform::InputFile file;
    ASSERT_TRUE(file.open(input));
    Collected shuffled;
    std::atomic<int32_t> progress{0};
    setRandomState(20261214);
    const SpillOutcome got = shuffleBeyondMemory(
        file, Text(input), EncodingChoice::Auto, drawPosition,
        place(linesIn(shape.bytes), spill::Reordering::Shuffle), shuffled, progress);
    ASSERT_EQ(got.kind, SpillOutcome::Kind::Done) << got.message;
    EXPECT_EQ(shuffled.lines, want.kept);

    // The counts cover adding, zero, a small removal and a removal far larger than any shape.
    for (int64_t change : {int64_t(3), int64_t(0), int64_t(-2), int64_t(-1000000)}) {
      SCOPED_TRACE(change);
      const Result blank = inMemory(input, [&](EngineState& state, RecordingHost& host) {
        host.setText(kBlankLineCountBox, std::to_string(change));
        Job job(state, host, FrameKind::None);
        runJob(job, kAppendBlankLinesOperation.steps);
      });
      // The file is reopened because the earlier pass has already read it.
      ASSERT_TRUE(file.open(input));
      Collected out;
      const SpillOutcome added =
          appendBlankBeyondMemory(file, EncodingChoice::Auto, change, out, progress);
      // A refusal is accepted only when the read line count plus `change` is below zero, e.g. any
      // shape against −1000000. Nothing is compared then.
      if (added.kind == SpillOutcome::Kind::Refused) {
        EXPECT_LT(int64_t(added.read.lines) + change, 0);
        continue;
      }
      ASSERT_EQ(added.kind, SpillOutcome::Kind::Done);
      EXPECT_EQ(out.lines, blank.kept);
      EXPECT_EQ(out.mark, blank.mark);
    }
  }
}

TEST_F(Reordering, AnOrderThatDoesNotFitIsRefusedNamingItsNeed) {
  const std::string input = write("in.txt", records(20000, 100, 5, "k", "\n"));
  platform::InputFile file;
  ASSERT_TRUE(file.open(input));
  // A budget sized for zero lines: the 64 KiB text share plus the order bytes for no lines, which
  // cannot hold the order for 20000 lines.
  SpillPlace small = place(0, spill::Reordering::TextKeys);
  Collected out;
  std::atomic<int32_t> progress{0};
  for (bool numeric : {false, true}) {
    // Rewinds between the text and numeric attempts, which share one open file.
    ASSERT_TRUE(file.rewind());
    const SpillOutcome got = sortByColumnBeyondMemory(file, Text(input), EncodingChoice::Auto,
                                                      {2, ",", ",", numeric, false, compareNumbers},
                                                      small, out, progress);
    EXPECT_EQ(got.kind, SpillOutcome::Kind::OverBudget);
    // The message must name both the line count and the order size, in `sizeText`'s own format.
    EXPECT_NE(got.message.find("20000"), std::string::npos) << got.message;
    EXPECT_NE(got.message.find(sizeText(engineOrderBytes(
                  20000, numeric ? spill::Reordering::NumberKeys : spill::Reordering::TextKeys))),
              std::string::npos);
  }
  // Numbers that tie only through their neighbours need their values as well, found once
  // ranked: a budget that holds the ranks alone is refused then.
  for (const Shape& shape : shapes()) {
    // Only the tolerance shape is checked; its 20000 lines give the "20000 " looked for below.
    if (std::string(shape.name) != "numbers within the tolerance") continue;
    const std::string loose = write("loose.txt", shape.bytes);
    ASSERT_TRUE(file.open(loose));
    const SpillOutcome got = sortByColumnBeyondMemory(
        file, Text(loose), EncodingChoice::Auto, {2, ",", ",", true, false, compareNumbers},
        place(linesIn(shape.bytes), spill::Reordering::NumberKeys), out, progress);
    EXPECT_EQ(got.kind, SpillOutcome::Kind::OverBudget);
    EXPECT_NE(got.message.find("20000 "), std::string::npos) << got.message;
  }
  // No refused sort may have written a line to the shared output.
  EXPECT_TRUE(out.lines.empty());
}

// A group held in memory goes in the stable order of its buckets, whatever the width of their
// range: one pass of the radix sort, several, and the widest.
TEST(SpilledChainSort, AGroupInMemoryTakesTheStableOrderOfItsBuckets) {
  std::mt19937 random(7);
  for (const int shift : {1, 11, 12, 23, 32}) {
    SCOPED_TRACE(shift);
    // For shift 32 the range starts at 0, because shifting a 32-bit value by 32 is undefined.
    const uint32_t first = shift == 32 ? 0 : uint32_t(5) << shift;
    std::vector<spill::SpilledChainSort::Routed> all;
    for (uint32_t id = 0; id < 50000; ++id) {
      // Few distinct buckets, so that ties are many and their order shows.
      const uint64_t span = uint64_t(1) << shift;
      // At most 194 offsets, (r % 97)·(span / 97) plus 0 or 1, capped at span − 1. For shift 1,
      // span / 97 is 0, so the offset is only 0 or 1; for shift 11 it runs up to 96·21 + 1 = 2017.
      const auto offset = uint32_t(random() % 97 * (span / 97) + random() % 2);
      all.push_back({first + uint32_t(std::min<uint64_t>(offset, span - 1)), id, id % 3});
    }
    // A stable sort by bucket is the reference. Ids rise with input order, so matching ids as well
    // as buckets shows that ties kept their order.
    std::vector<spill::SpilledChainSort::Routed> want = all;
    std::stable_sort(want.begin(), want.end(),
                     [](const auto& a, const auto& b) { return a.bucket < b.bucket; });
    spill::SpilledChainSort::sortByBucket(all, first, shift);
    ASSERT_EQ(all.size(), want.size());
    for (size_t i = 0; i < all.size(); ++i) {
      ASSERT_EQ(all[i].bucket, want[i].bucket) << i;
      ASSERT_EQ(all[i].id, want[i].id) << i;
    }
  }
}

}  // namespace
}  // namespace quorvan::spill
