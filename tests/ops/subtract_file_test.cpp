/*
 * Tests the two subtract operations: removing each working line that occurs in a comparison file,
 * and removing lines whose chosen column occurs as a chosen column of the file. The SubtractJob
 * fixture writes the file and fills the host's path and column boxes. It seeds the working lines
 * and a removed list holding "old", then runs an operation's steps with runJob on one EngineState.
 * The checks cover kept and removed lines, their sorted order, host messages and calls, and that
 * the engine's work lists end up empty. The last two tests call readCompareFile and the
 * key-and-line sort callback directly.
 */
#include "ops/subtract_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/compare_text.h"
#include "core/job_runner.h"
#include "tests/support/files.h"
#include "tests/support/key_shapes.h"
#include "tests/support/keyed_line_sort.h"
#include "tests/support/recording_host.h"
#include "tests/support/step_by_step_sort.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using testing::RecordingHost;
using testing::TempDir;
using testing::writeFile;

using Lines = std::vector<std::string>;

class SubtractJob : public ::testing::Test {
 protected:
  // Writes the comparison file and points both panels' path boxes at it.
  std::string compareWith(std::string_view bytes) {
    std::string path = dir.file("compare.txt");
    writeFile(path, bytes);
    usePath(path);
    return path;
  }
  // Both path boxes get the same path, so one file serves both operations; an empty path is used
  // for the missing-file case.
  void usePath(const std::string& path) {
    host.setGbkText("编辑框26", path);
    host.setGbkText("编辑框27", path);
  }
  void byColumn(const char* delimiter, const char* source, const char* compare) {
    host.setText("编辑框1", delimiter);
    host.setText("编辑框28", source);
    host.setText("编辑框29", compare);
  }
  void start(const Lines& lines) {
    state.store.workingLines = makeLines(lines);
    // Seeding "old" lets refusals and errors be told apart from real runs, which replace the
    // removed list. clearCalls limits host.calls to this run.
    state.store.removedLines = makeLines({"old"});
    host.clearCalls();
  }
  void runWhole(const Lines& lines) {
    start(lines);
    Job job(state, host);
    runJob(job, kSubtractFileOperation.steps);
  }
  void runByColumn(const Lines& lines) {
    start(lines);
    Job job(state, host);
    runJob(job, kSubtractFileByColumnOperation.steps);
  }
  Lines kept() const { return linesOf(state.store.workingLines); }
  Lines removed() const { return linesOf(state.store.removedLines); }
  // These engine work lists must be empty after every run, whether it succeeded or failed.
  void expectWorkListsEmpty() const {
    EXPECT_TRUE(state.compareList.empty());
    EXPECT_TRUE(state.sourceKeys.empty());
  }

  TempDir dir;
  EngineState state;
  RecordingHost host;
};

TEST_F(SubtractJob, DuplicatesOnEitherSideAndSortedResult) {
  // The file holds b once and d three times, while the lines hold b twice and d once. Every line
  // found in the file is removed regardless of counts, giving b, b and d, with 3 in the message.
  // "zz" matches nothing.
  compareWith("b\r\nd\r\nd\r\nd\r\nzz\r\n");
  runWhole({"d", "c", "b", "a", "b", "e"});
  EXPECT_EQ(kept(), (Lines{"a", "c", "e"}));
  EXPECT_EQ(removed(), (Lines{"b", "b", "d"}));
  EXPECT_EQ(host.lastMessage(), "处理完成！被剔除的数据行数：3");
  // The final message must carry the info icon.
  EXPECT_EQ(host.calls("showMessage").back().rfind("showMessage info", 0), 0u);
  EXPECT_EQ(state.store.progress(), 100);
  expectWorkListsEmpty();
}

TEST_F(SubtractJob, MatchIsByteForByte) {
  // No trimming or case folding happens: "Abc" does not remove "abc" or "ABC", and "abc " is
  // removed only by the line with the trailing space.
  compareWith("Abc\r\nabc \r\n\xD6\xD0\r\n");
  runWhole({"abc", "abc ", "ABC", "\xD6\xD0", ""});
  // The empty working line never matches and sorts to the front.
  EXPECT_EQ(kept(), (Lines{"", "ABC", "abc"}));
  EXPECT_EQ(removed(), (Lines{"abc ", "\xD6\xD0"}));
}

TEST_F(SubtractJob, EmptyComparisonFilesRemoveNothingButSort) {
  // Both an empty file and a file of line breaks alone remove nothing, yet the kept lines still
  // come out sorted and the message counts 0.
  for (const char* bytes : {"", "\r\n\r\n\n"}) {
    compareWith(bytes);
    runWhole({"c", "a", "b"});
    EXPECT_EQ(kept(), (Lines{"a", "b", "c"}));
    EXPECT_TRUE(removed().empty());
    EXPECT_EQ(host.lastMessage(), "处理完成！被剔除的数据行数：0");
  }
}

TEST_F(SubtractJob, ComparisonFileIsReadToItsTrueEnd) {
  // LF only, CR LF and LF mixed, and a last line without terminator: every line counts.
  for (const char* bytes : {"a\nb\nc\nd\n", "a\r\nb\nc\r\nd", "\n\na\nb\nc\nd"}) {
    SCOPED_TRACE(bytes);
    compareWith(bytes);
    runWhole({"d", "c", "b", "a", "e"});
    EXPECT_EQ(kept(), (Lines{"e"}));
    EXPECT_EQ(removed(), (Lines{"a", "b", "c", "d"}));
  }
}

TEST_F(SubtractJob, DataEndsAtNulAndTheMessageSaysSo) {
  // The explicit length 8 keeps the NUL in the file. Reading stops there, so "c" never reaches the
  // comparison list: a and b are removed, and the message adds a note mentioning NUL after the
  // count.
  compareWith(std::string("a\r\nb\0c\r\n", 8));
  runWhole({"c", "b", "a"});
  EXPECT_EQ(kept(), (Lines{"c"}));
  EXPECT_EQ(removed(), (Lines{"a", "b"}));
  EXPECT_EQ(host.lastMessage().rfind("处理完成！被剔除的数据行数：2\n", 0), 0u);
  EXPECT_NE(host.lastMessage().find("NUL"), std::string::npos);
}

TEST_F(SubtractJob, MissingFileEndsSilentlyOrIsRefused) {
  byColumn(",", "1", "1");
  // An empty path and a path to a file that does not exist both end the whole-line run with no
  // message, no list clearing and no sorting. The by-column run, whose columns are valid here,
  // reports the same error it gives for bad settings.
  for (const std::string& path : {std::string(), dir.file("none.txt")}) {
    SCOPED_TRACE(path);
    usePath(path);
    runWhole({"b", "a"});
    EXPECT_EQ(kept(), (Lines{"b", "a"}));
    EXPECT_EQ(removed(), (Lines{"old"}));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_TRUE(host.calls("clearItems").empty());
    EXPECT_TRUE(host.calls("setItemCount").empty());
    EXPECT_EQ(host.calls("setEnabled").size(), 10u);

    runByColumn({"b", "a"});
    EXPECT_EQ(kept(), (Lines{"b", "a"}));
    EXPECT_EQ(removed(), (Lines{"old"}));
    EXPECT_EQ(host.calls("showMessage"),
              (Lines{"showMessage error 注意：没有分隔符或列位置错误！"}));
    EXPECT_TRUE(host.calls("clearItems").empty());
  }
}

TEST_F(SubtractJob, UnreadableComparisonFileIsAnErrorAndChangesNothing) {
  // Three sources that cannot be read: a folder, a UTF-16 file with its byte-order mark, and a
  // file with all permissions removed. The last is skipped as root, since root can read it anyway.
  std::vector<std::string> paths = {dir.path()};  // a folder
  std::string utf16 = dir.file("utf16.txt");
  writeFile(utf16, std::string("\xFF\xFE"
                               "a\0\r\0\n\0",
                               8));
  paths.push_back(utf16);
  if (!testing::runningAsRoot()) {
    std::string locked = dir.file("locked.txt");
    writeFile(locked, "a\r\n");
    chmod(locked.c_str(), 0);
    paths.push_back(locked);
  }
  byColumn(",", "1", "1");
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    usePath(path);
    for (bool column : {false, true}) {
      column ? runByColumn({"b", "a"}) : runWhole({"b", "a"});
      // Each failure shows one error starting with the fixed text and the path. It leaves the
      // lines unsorted, the removed list as "old" and the work lists empty.
      EXPECT_EQ(kept(), (Lines{"b", "a"}));  // not even sorted
      EXPECT_EQ(removed(), (Lines{"old"}));
      ASSERT_EQ(host.calls("showMessage").size(), 1u);
      EXPECT_EQ(
          host.calls("showMessage")[0].rfind("showMessage error 注意：无法读取文件：" + path, 0),
          0u);
      EXPECT_EQ(host.calls("setItemCount"), (Lines{"setItemCount 2"}));
      expectWorkListsEmpty();
    }
  }
}

TEST_F(SubtractJob, ByColumnExample) {
  compareWith("13,a\r\n15,b\r\n");
  // Source column 2 holds 14 and 13, and compare column 1 holds 13 and 15, so only "x,13" goes.
  byColumn(",", "2", "1");
  runByColumn({"y,14", "x,13"});
  EXPECT_EQ(kept(), (Lines{"y,14"}));
  EXPECT_EQ(removed(), (Lines{"x,13"}));
  EXPECT_EQ(host.lastMessage(), "处理完成！被剔除的数据行数：1");
  expectWorkListsEmpty();
}

TEST_F(SubtractJob, ByColumnKeysStayWithTheirLines) {
  // Comparison lines without column 2 (or with it empty) take no part.
  compareWith("x,3\r\n5\r\ny,\r\nz,1\n\r\nw,1\n");
  // The file's column 2 gives the keys 3 and 1 ("5" lacks the column, and "y," has it empty).
  // Source column 3 removes c (1), d and f (3). The kept lines are ordered by key: the empty keys
  // of b and g first, then 2, 4 and 5.
  byColumn(",", "3", "2");
  runByColumn({"e,,5", "d,,3", "c,,1", "b", "a,,4", "f,,3", "g,,", "h,,2"});
  // Sorted by the source key; lines without it have the empty key, stay, and come first. Lines
  // with equal keys come in the engine's order, so those pairs are compared as sets.
  Lines stay = kept();
  ASSERT_EQ(stay.size(), 5u);
  // b and g share the empty key, so their order is left to the engine.
  std::sort(stay.begin(), stay.begin() + 2);
  EXPECT_EQ(stay, (Lines{"b", "g,,", "h,,2", "a,,4", "e,,5"}));
  Lines gone = removed();
  ASSERT_EQ(gone.size(), 3u);
  std::sort(gone.begin() + 1, gone.end());
  EXPECT_EQ(gone, (Lines{"c,,1", "d,,3", "f,,3"}));
}

TEST_F(SubtractJob, ByColumnMatchesKeysLongerThanAHandleHolds) {
  // Keys past 65,535 bytes are kept through a record of their own; equal long keys still match.
  const std::string longKey(70000, 'k');
  // File line one is the 70,000-byte key itself, and compare column 1 takes it whole. The source
  // key with "x" appended differs and stays. "a" sorts before the run of "k", so "4,a" is kept
  // first.
  compareWith(longKey + "\r\nb\r\n");
  byColumn(",", "2", "1");
  runByColumn({"1," + longKey, "2," + longKey + "x", "3,b", "4,a"});
  EXPECT_EQ(kept(), (Lines{"4,a", "2," + longKey + "x"}));
  Lines gone = removed();
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (Lines{"1," + longKey, "3,b"}));
  expectWorkListsEmpty();
}

// Kept and removed lines in the engine's order of the source keys, for keys in every shape of
// ties, short lists and long (past the two-thread limit).
TEST_F(SubtractJob, ByColumnKeepsTheEnginesOrderOnShapedKeys) {
  compareWith("1\r\nrec7\r\nShanghai\r\n5.25\r\nsame\r\n1000002\r\n9\r\n");
  byColumn(",", "2", "1");
  for (testing::KeyShape shape : testing::kKeyShapes) {
    for (size_t count : {size_t(50), size_t(3001), size_t(70001)}) {
      SCOPED_TRACE(std::string(testing::shapeName(shape)) + " " + std::to_string(count));
      const std::vector<std::string> keys = testing::shapedKeys(shape, count, 31);
      Lines lines;
      for (size_t i = 0; i < count; ++i) lines.push_back("r" + std::to_string(i) + "," + keys[i]);
      std::vector<TextView> views(keys.begin(), keys.end());
      Lines expectKept;
      Lines expectRemoved;
      const std::set<std::string> file = {"1", "rec7", "Shanghai", "5.25", "same", "1000002", "9"};
      // The expected order comes from sorting the keys with stepByStepOrder and compareText and
      // then sending each line to the removed or kept side by membership in the file's key set.
      // The views point into keys, which lives for the whole loop.
      for (uint32_t i : testing::stepByStepOrder<TextView>(views, compareText, false)) {
        (file.count(keys[i]) ? expectRemoved : expectKept).push_back(lines[i]);
      }
      runByColumn(lines);
      ASSERT_EQ(kept(), expectKept);
      ASSERT_EQ(removed(), expectRemoved);
    }
  }
}

TEST_F(SubtractJob, ByColumnRefusesBadSettings) {
  std::string path = compareWith("a\r\n");
  struct Settings {
    const char* delimiter;
    const char* source;
    const char* compare;
  };
  // Three bad settings: an empty delimiter, source column 0 and an empty compare column. Each is
  // refused before the lists are touched.
  for (const Settings& s : std::vector<Settings>{{"", "1", "1"}, {",", "0", "1"}, {",", "1", ""}}) {
    byColumn(s.delimiter, s.source, s.compare);
    runByColumn({"b", "a"});
    EXPECT_EQ(kept(), (Lines{"b", "a"}));
    EXPECT_EQ(removed(), (Lines{"old"}));
    EXPECT_EQ(host.calls("showMessage"),
              (Lines{"showMessage error 注意：没有分隔符或列位置错误！"}));
    EXPECT_TRUE(host.calls("clearItems").empty());
  }
}

TEST_F(SubtractJob, RemovedAndKeptLinesShareBytes) {
  compareWith("a\r\n");
  state.store.workingLines = makeLines({"b", "a"});
  // LineList indexes start at 1, so at(2) is "a". Equal data pointers after the run show the lines
  // move between lists without their bytes being copied.
  const char* a = state.store.workingLines.at(2).data();
  const char* b = state.store.workingLines.at(1).data();
  Job job(state, host);
  runJob(job, kSubtractFileOperation.steps);
  EXPECT_EQ(state.store.removedLines.at(1).data(), a);
  EXPECT_EQ(state.store.workingLines.at(1).data(), b);
}

TEST(ReadCompareFile, StoresEntriesAndScalesProgress) {
  TempDir dir;
  std::string path = dir.file("c.txt");
  writeFile(path, "k1,v1\r\n\r\nk2\r\nk3,v3\r\n,v4\r\n");
  LineList entries = makeLines({"stale"});
  std::atomic<int32_t> progress{0};
  // With no delimiter and column 0, whole lines are stored and the blank line is skipped, so
  // "stale" is replaced by four entries. Progress is set to the value passed (30, and later 20),
  // not raised.
  ReadOutcome outcome = readCompareFile(path, entries, {}, 0, Encoding::Gbk, 30, progress, 3);
  EXPECT_EQ(outcome.kind, ReadOutcome::Kind::Complete);
  EXPECT_EQ(linesOf(entries), (Lines{"k1,v1", "k2", "k3,v3", ",v4"}));
  EXPECT_EQ(progress.load(), 30);

  // With column 2, "k2" lacks the column and is skipped, and ",v4" yields "v4", for 3 lines.
  outcome = readCompareFile(path, entries, ",", 2, Encoding::Gbk, 20, progress, 3);
  EXPECT_EQ(outcome.lines, 3);
  EXPECT_EQ(linesOf(entries), (Lines{"v1", "v3", "v4"}));
  EXPECT_EQ(progress.load(), 20);
}

TEST(SourceKeysCallback, CarriesTheLinesAlong) {
  using testing::KeyedLineSort;
  using testing::sourceKeysCallback;
  LineList keys = makeLines({"b", "a", "c", "a", ""});
  LineList lines = makeLines({"b1", "a1", "c1", "a2", "e"});
  KeyedLineSort sort{keys, lines, {}, {}};
  // shellSort sorts the keys ascending, with the empty key first, while the callback moves each
  // line with its key. For ranks 2 to 5 each line's first letter therefore equals its key, and "e"
  // follows the empty key. Both pivots are left empty after the sort.
  shellSort(
      keys.count(),
      [&sort](SortRequest request, int32_t index, int32_t source) {
        return sourceKeysCallback(sort, request, index, source);
      },
      false);
  EXPECT_EQ(linesOf(keys), (Lines{"", "a", "a", "b", "c"}));
  EXPECT_EQ(linesOf(lines)[0], "e");
  for (int32_t i = 2; i <= 5; ++i) EXPECT_EQ(lines.at(i).substr(0, 1), keys.at(i));
  EXPECT_TRUE(sort.keyPivot.empty());
  EXPECT_TRUE(sort.linePivot.empty());
}

}  // namespace
}  // namespace quorvan
