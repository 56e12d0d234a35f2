/*
 * Tests three column edits run as rewrite jobs: swapping two columns, deleting a column and
 * appending a suffix to a column. Each case puts its settings into host boxes through withBoxes
 * and runs the body with runRewriteJob. It then checks the new line text, whether an unchanged
 * line kept its handle, and the host calls and messages. Further tests cover long lists against
 * short runs, the store size after a full rewrite, an address-space limit that must leave every
 * line as it was, and bad settings refused in a fixed order with nothing changed.
 */
#include "ops/column_edit.h"

#include <gtest/gtest.h>

#include "core/job_runner.h"
#include "tests/ops/rewrite_job_fixture.h"
#include "tests/support/memory_limit.h"

namespace quorvan::testing {
namespace {

// The box holding the delimiter; the column sort tests set the same box to ",".
constexpr auto kDelimiter = "编辑框1";

// One edit: the job body, its box settings, one input line and the text it must become.
struct EditCase {
  const char* name;
  JobBody body;
  Boxes boxes;
  std::string line;
  std::string expected;
};

// Column numbers go in as text, like any box content, so cases can give full-width digits,
// negatives or non-numbers.
Boxes swap(std::string delimiter, std::string a, std::string b) {
  return {{kDelimiter, delimiter}, {kSwapFirstColumnBox, a}, {kSwapSecondColumnBox, b}};
}
Boxes remove(std::string delimiter, std::string a) {
  return {{kDelimiter, delimiter}, {kDeleteColumnBox, a}};
}
Boxes suffix(std::string delimiter, std::string a, std::string text) {
  return {{kDelimiter, delimiter}, {kSuffixColumnBox, a}, {kSuffixTextBox, text}};
}

// A GBK character whose trail byte is "|" (0x7C), and the full-width comma.
const std::string kTrailBar = "\x95\x7C";
const std::string kWideComma = "\xA3\xAC";

TEST(ColumnEdit, RewritesLinesThatHaveTheColumnsAndKeepsTheOthersExactly) {
  // A single trailing delimiter only ends the last column and is dropped on rejoining ("a,b,"
  // swapped gives "b,a"). Two trailing delimiters leave an empty last column that is kept ("a,b,,"
  // gives "b,a,"). A line lacking a needed column, or deleting from a one-column line, stays as it
  // was.
  const EditCase cases[] = {
      {"swap 1 3", SwapColumns, swap(",", "1", "3"), "a,b,c", "c,b,a"},
      {"swap 3 1", SwapColumns, swap(",", "3", "1"), "a,b,c", "c,b,a"},
      {"swap lacking a column", SwapColumns, swap(",", "1", "3"), "a,b", "a,b"},
      {"swap drops a trailing delimiter", SwapColumns, swap(",", "1", "2"), "a,b,", "b,a"},
      {"swap keeps empty inner columns", SwapColumns, swap(",", "1", "3"), "a,,b", "b,,a"},
      {"swap keeps an empty last column", SwapColumns, swap(",", "1", "2"), "a,b,,", "b,a,"},
      {"swap equal columns still rejoins", SwapColumns, swap(",", "1", "2"), "x,x,", "x,x"},
      {"swap empty line", SwapColumns, swap(",", "1", "2"), "", ""},
      {"swap full-width column number", SwapColumns, swap(",", "\xA3\xB2", "1"), "a,b", "b,a"},
      {"swap two-byte delimiter", SwapColumns, swap("||", "1", "2"), "x||y|z", "y|z||x"},
      {"swap ignores a trail byte", SwapColumns, swap("|", "1", "2"), kTrailBar + "|b",
       "b|" + kTrailBar},
      {"swap double-byte delimiter", SwapColumns, swap(kWideComma, "1", "2"),
       "a" + kWideComma + "b", "b" + kWideComma + "a"},
      {"delete middle", DeleteColumn, remove(",", "2"), "a,b,c", "a,c"},
      {"delete first", DeleteColumn, remove(",", "1"), "a,b", "b"},
      {"delete drops a trailing delimiter", DeleteColumn, remove(",", "2"), "a,b,", "a"},
      {"delete the only column", DeleteColumn, remove(",", "1"), "abc", "abc"},
      {"delete the only column before a delimiter", DeleteColumn, remove(",", "1"), "a,", "a,"},
      {"delete lacking the column", DeleteColumn, remove(",", "3"), "a,b", "a,b"},
      {"delete an empty inner column", DeleteColumn, remove(",", "2"), "a,,b", "a,b"},
      {"delete with a two-byte delimiter", DeleteColumn, remove("||", "2"), "x||y||z", "x||z"},
      {"suffix", AppendSuffix, suffix(",", "1", "_1"), "a,b", "a_1,b"},
      {"suffix on a single column", AppendSuffix, suffix(",", "1", "_1"), "abc", "abc_1"},
      {"suffix lacking the column", AppendSuffix, suffix(",", "3", "_1"), "a,b", "a,b"},
      {"suffix on the empty line", AppendSuffix, suffix(",", "1", "_1"), "", ""},
      {"suffix holding the delimiter", AppendSuffix, suffix(",", "1", ",z"), "a,b", "a,z,b"},
      {"suffix drops a trailing delimiter", AppendSuffix, suffix(",", "2", "x"), "a,b,", "a,bx"},
      {"suffix is not trimmed", AppendSuffix, suffix(",", "1", " s "), "a", "a s "},
      {"suffix with a double-byte delimiter", AppendSuffix, suffix(kWideComma, "2", "1"),
       "a" + kWideComma + "b", "a" + kWideComma + "b1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second line "other" has no delimiter, so it passes through and the outcome always holds
    // two lines.
    auto outcome = runRewriteJob(c.body, {c.line, "other"}, withBoxes(c.boxes));
    ASSERT_EQ(outcome.lines.size(), 2u);
    EXPECT_EQ(outcome.lines[0], c.expected);
    // A line whose text did not change must keep its old handle, and a changed one gets a new one.
    // For example, "x,x," swapped is rewritten as "x,x".
    EXPECT_EQ(outcome.sameHandle[0], c.expected == c.line);
    EXPECT_TRUE(outcome.messages.empty());
  }
}

// Long lists are rewritten in two halves at once, each into its own storage: the bytes, the
// untouched handles and the order are those of the line-by-line rewrite.
TEST(ColumnEdit, LongListsRewrittenInTwoHalvesGiveTheSameLines) {
  // Seven lines covering several columns, too few, a trailing delimiter, empty, single and
  // empty-inner columns.
  const std::vector<std::string> sample = {"a,b,c", "a,b", "a,b,", "", "x", "p,,q,", "y,z"};
  // Ends the long list, in the second half: a text too long for a handle to hold its length.
  const std::string longLine = std::string(70000, 'L') + ",r";
  // One set of boxes serves all three bodies; each edit reads only its own boxes.
  const Boxes boxes = {{kDelimiter, ","},           {kSwapFirstColumnBox, "1"},
                       {kSwapSecondColumnBox, "2"}, {kDeleteColumnBox, "2"},
                       {kSuffixColumnBox, "2"},     {kSuffixTextBox, "!"}};
  for (JobBody body : {SwapColumns, DeleteColumn, AppendSuffix}) {
    const RewriteOutcome one = runRewriteJob(body, sample, withBoxes(boxes));
    const RewriteOutcome oneLong = runRewriteJob(body, {longLine}, withBoxes(boxes));
    std::vector<std::string> lines;
    while (lines.size() < 100000) lines.insert(lines.end(), sample.begin(), sample.end());
    lines.push_back(longLine);
    const RewriteOutcome many = runRewriteJob(body, lines, withBoxes(boxes));
    ASSERT_EQ(many.lines.size(), lines.size());
    EXPECT_EQ(many.lines.back(), oneLong.lines[0]);
    // i + 1 < size leaves out the long last line, which was checked against its own run.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      ASSERT_EQ(many.lines[i], one.lines[i % sample.size()]) << i;
      ASSERT_EQ(many.sameHandle[i], one.sameHandle[i % sample.size()]) << i;
    }
    EXPECT_EQ(many.progress, 100);
  }
  // Every line rewritten: the new texts alone are held, the old ones are let go.
  std::vector<std::string> pairs(100000, std::string(200, 'a') + "," + std::string(200, 'b'));
  EngineState state;
  // The job is run directly rather than through runRewriteJob so that the store's arena can be
  // measured afterwards.
  state.store.workingLines = makeLines(pairs);
  RecordingHost host;
  withBoxes(boxes)(host);
  Job job(state, host);
  runJob(job, kSwapColumnsOperation.steps);
  // at is indexed from 1, as the loop in the memory test also shows, so 100000 is the last line.
  EXPECT_EQ(state.store.workingLines.at(100000),
            std::string(200, 'b') + "," + std::string(200, 'a'));
  EXPECT_LT(state.store.workingLines.arenaBytes(), size_t(60) << 20);
}

// No room for the new texts leaves every line as it was, and says so.
TEST(ColumnEditDeathTest, OutOfMemoryChangesNothing) {
  if (kSanitized) GTEST_SKIP() << "address-space limit under a sanitizer";
  auto runsOutSafely = [] {
    // 3000 lines of 10001 bytes are about 30 MB, far more than the 8 MiB left once the limit is
    // set.
    const std::vector<std::string> lines(3000,
                                         std::string(5000, 'a') + "," + std::string(5000, 'b'));
    EngineState state;
    state.store.workingLines = makeLines(lines);
    RecordingHost host;
    withBoxes({{kDelimiter, ","}, {kSwapFirstColumnBox, "1"}, {kSwapSecondColumnBox, "2"}})(host);
    host.showMessage(gbk("warm-up"), MessageIcon::Information);  // opens the converter
    // If the limit cannot be set, the child exits with 1 and the test fails.
    if (!limitAddressSpaceToCurrentPlus(8u << 20)) return false;
    Job job(state, host);
    runJob(job, kSwapColumnsOperation.steps);
    // Compared line by line: a copy of all of them would not fit under the limit.
    for (int32_t i = 1; i <= int32_t(lines.size()); ++i) {
      if (state.store.workingLines.at(i) != lines[size_t(i) - 1]) return false;
    }
    // The count must be unchanged and the out-of-memory notice must be the last message shown.
    return state.store.workingLines.count() == int32_t(lines.size()) &&
           host.lastMessage() == "注意：内存不足，数据未改变！";
  };
  // The child of a death test takes the address-space limit, so the rest of the tests do not run
  // under it. std::_Exit skips destructors and atexit handlers, and exit code 0 means every check
  // passed.
  EXPECT_EXIT(std::_Exit(runsOutSafely() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(ColumnEdit, SucceedsSilentlyInsideTheFrame) {
  for (JobBody body : {SwapColumns, DeleteColumn, AppendSuffix}) {
    Boxes boxes = {{kDelimiter, ","},       {kSwapFirstColumnBox, "1"}, {kSwapSecondColumnBox, "2"},
                   {kDeleteColumnBox, "1"}, {kSuffixColumnBox, "1"},    {kSuffixTextBox, "!"}};
    auto outcome = runRewriteJob(body, {"a,b", "c", "d,e"}, withBoxes(boxes));
    // The host sees only the job frame for three lines ending in success, with no message inside
    // it.
    EXPECT_EQ(outcome.calls, frameCalls(3, true));
    EXPECT_EQ(outcome.progress, 100);
    EXPECT_EQ(outcome.removedLines, 1u);
  }
}

TEST(ColumnEdit, RefusesBadSettingsInOrderAndChangesNothing) {
  const std::string noDelimiter = "error 注意：没有分隔符！";
  const std::string noSuffix = "error 注意：没有分隔符或需要加的后缀！";
  struct RefusalCase {
    const char* name;
    JobBody body;
    Boxes boxes;
    std::string message;  // empty: refused silently
  };
  // The delimiter is checked before the columns, and for the suffix both texts are checked before
  // the column. Equal, zero, negative, empty or non-numeric column numbers are refused without a
  // message.
  const RefusalCase cases[] = {
      {"swap without delimiter", SwapColumns, swap("", "1", "2"), noDelimiter},
      {"swap: the delimiter is checked first", SwapColumns, swap("", "2", "2"), noDelimiter},
      {"swap equal columns", SwapColumns, swap(",", "2", "2"), ""},
      {"swap column 0", SwapColumns, swap(",", "0", "1"), ""},
      {"swap empty box", SwapColumns, swap(",", "1", ""), ""},
      {"swap negative column", SwapColumns, swap(",", "-1", "2"), ""},
      {"swap not a number", SwapColumns, swap(",", "x", "2"), ""},
      {"delete without delimiter", DeleteColumn, remove("", "1"), noDelimiter},
      {"delete column 0", DeleteColumn, remove(",", "0"), ""},
      {"suffix without delimiter", AppendSuffix, suffix("", "1", "x"), noSuffix},
      {"suffix without text", AppendSuffix, suffix(",", "1", ""), noSuffix},
      {"suffix: the texts are checked first", AppendSuffix, suffix(",", "0", ""), noSuffix},
      {"suffix column 0", AppendSuffix, suffix(",", "0", "x"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = runRewriteJob(c.body, {"a,b,c", "d,e,"}, withBoxes(c.boxes));
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"a,b,c", "d,e,"}));
    EXPECT_EQ(outcome.sameHandle, (std::vector<bool>{true, true}));
    // The frame is opened and closed as unsuccessful, and the message, when there is one, comes
    // after it.
    auto expected = frameCalls(2, false);
    if (!c.message.empty()) expected.push_back("showMessage " + c.message);
    EXPECT_EQ(outcome.calls, expected);
    EXPECT_EQ(outcome.removedLines, 1u);
  }
}

}  // namespace
}  // namespace quorvan::testing
