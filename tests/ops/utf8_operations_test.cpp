// Every operation on UTF-8 lines gives what it gives on the same text in GBK, converted: the
// character walk follows the lines' encoding and typed texts arrive in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/encoding.h"
#include "core/engine_state.h"
#include "core/job.h"
#include "core/job_runner.h"
#include "io/import_export.h"
#include "io/merge_split.h"
#include "ops/column_edit.h"
#include "ops/column_sort.h"
#include "ops/dedupe.h"
#include "ops/filter_lines.h"
#include "ops/mobile_filter.h"
#include "ops/replace_format.h"
#include "ops/sort_lines.h"
#include "ops/strip_characters.h"
#include "ops/subtract_file.h"
#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"

namespace quorvan {
namespace {

using testing::readFile;
using testing::RecordingHost;
using testing::TempDir;
using testing::writeFile;

struct Setting {
  std::string form;
  std::string value;  // UTF-8; "1" ticks a check box
};

struct OperationCase {
  const char* name;
  const OperationDescriptor* operation;
  std::vector<std::string> lines;  // UTF-8, every character within GBK
  std::vector<Setting> settings;
};

// Full-width digits, the ideographic space and three-byte names make the walks differ.
const std::vector<std::string> kRecords = {
    "13800138000,张三丰,北京,１２.５",  "13912345678,李四,上海,　99　",
    "15000000000,王小明,北京,7",        "13800138000,张三丰,北京,１２.５",
    "18600000001,欧阳娜娜,深圳,100.25", "17000000002,李四,杭州,-3",
    "13300000003,赵,上海,abc中文",      "  前后　有空格  ,x,y,1",
};

// € and U+F8F5, which GBK holds in one byte each (0x80, 0xFF), beside every delimiter and
// inside values, so that a walk that took them for lead bytes would swallow what follows.
const std::vector<std::string> kSingleByteRecords = {
    "13800138000,张三丰€,北京,１２.５€",   "13912345678,€,上海,\uF8F5",
    "15000000000,王\uF8F5,北京€,7",        "13800138000,张三丰€,北京,１２.５€",
    "18600000001,€欧阳娜娜,€,100.25",      "17000000002,\uF8F5,杭州,-3",
    "13300000003,赵,上海€\uF8F5,abc€中文", "  前后€有空格\uF8F5,x€,y,1",
};

std::vector<OperationCase> cases(const std::vector<std::string>& r = kRecords) {
  return {
      {"sort lines", &kSortLinesOperation, r, {}},
      {"dedupe", &kRemoveDuplicatesOperation, r, {}},
      {"dedupe by column",
       &kRemoveDuplicatesByColumnOperation,
       r,
       {{"编辑框1", "，"}, {"编辑框19", "1"}}},
      {"dedupe by column 3",
       &kRemoveDuplicatesByColumnOperation,
       r,
       {{"编辑框1", ","}, {"编辑框19", "3"}}},
      {"swap columns",
       &kSwapColumnsOperation,
       r,
       {{"编辑框1", ","}, {"编辑框2", "2"}, {"编辑框3", "3"}}},
      {"delete column", &kDeleteColumnOperation, r, {{"编辑框1", ","}, {"编辑框5", "2"}}},
      {"suffix",
       &kAppendSuffixOperation,
       r,
       {{"编辑框1", ","}, {"编辑框8", "2"}, {"编辑框7", "先生"}}},
      {"replace", &kReplaceTextOperation, r, {{"编辑框4", "北京"}, {"编辑框6", "北京市"}}},
      {"format", &kFormatLinesOperation, r, {{"编辑框1", ","}}},
      {"filter digit",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "4"}, {"选择框6", "1"}}},
      {"filter other",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "2"}, {"选择框3", "1"}}},
      {"filter shorter",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "2"}, {"选择框4", "1"}, {"编辑框12", "6"}}},
      {"filter longer",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "2"}, {"选择框5", "1"}, {"编辑框13", "4"}}},
      {"filter less",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "4"}, {"选择框7", "1"}, {"编辑框14", "50"}}},
      {"filter contains",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "3"}, {"选择框10", "1"}, {"编辑框17", "北京"}}},
      {"filter lacks",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","}, {"编辑框10", "2"}, {"选择框9", "1"}, {"编辑框16", "四"}}},
      {"filter range is",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","},
        {"编辑框10", "2"},
        {"选择框11", "1"},
        {"编辑框22", "3"},
        {"编辑框23", "4"},
        {"编辑框24", "三"}}},
      {"filter range is not",
       &kFilterLinesOperation,
       r,
       {{"编辑框1", ","},
        {"编辑框10", "2"},
        {"选择框1", "1"},
        {"编辑框18", "1"},
        {"编辑框20", "2"},
        {"编辑框21", "李"}}},
      {"mobile",
       &kFilterMobileNumbersOperation,
       r,
       {{"编辑框1", ","}, {"编辑框25", "1"}, {"选择框12", "1"}}},
      {"mobile prefixes",
       &kFilterMobileNumbersOperation,
       r,
       {{"编辑框1", ","}, {"编辑框25", "2"}, {"选择框23", "1"}, {"编辑框35", "张,欧阳"}}},
      {"strip",
       &kStripCharactersOperation,
       r,
       {{"编辑框1", ","}, {"编辑框30", "4"}, {"选择框18", "1"}}},
      {"strip custom",
       &kStripCharactersOperation,
       r,
       {{"编辑框1", ","}, {"编辑框30", "2"}, {"选择框16", "1"}, {"编辑框32", "三"}}},
      {"strip letters",
       &kStripCharactersOperation,
       r,
       {{"编辑框1", ","}, {"编辑框30", "4"}, {"选择框20", "1"}}},
      // Text keys compare byte by byte in both encodings, and Chinese characters order
      // differently in them (GBK by pinyin, UTF-8 by code point): ASCII keys here.
      {"sort by column", &kSortByColumnOperation, r, {{"编辑框1", ","}, {"编辑框33", "1"}}},
      {"sort by column numeric",
       &kSortByColumnOperation,
       r,
       {{"编辑框1", ","}, {"编辑框33", "4"}, {"选择框24", "1"}, {"选择框19", "1"}}},
  };
}

struct Result {
  std::vector<std::string> kept;
  std::vector<std::string> removed;
};

// The operation on the lines in `encoding`; the result back in UTF-8.
Result run(const OperationCase& c, Encoding encoding) {
  EngineState state;
  state.store.encoding = encoding;
  for (const std::string& line : c.lines)
    state.store.workingLines.append(*convertText(line, Encoding::Utf8, encoding));
  RecordingHost host;
  for (const Setting& s : c.settings) {
    if (s.form.starts_with("选择框")) {
      host.setChecked(s.form, s.value == "1");
    } else {
      host.setText(s.form, s.value);
    }
  }
  Job job(state, host);
  runJob(job, c.operation->steps);
  const auto back = [encoding](const LineList& lines) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= lines.count(); ++i)
      out.push_back(*convertText(lines.at(i), encoding, Encoding::Utf8));
    return out;
  };
  return {back(state.store.workingLines), back(state.store.removedLines)};
}

TEST(Utf8Lines, EveryOperationGivesTheGbkResultConverted) {
  for (const OperationCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const Result inGbk = run(c, Encoding::Gbk);
    const Result inUtf8 = run(c, Encoding::Utf8);
    EXPECT_EQ(inUtf8.kept, inGbk.kept);
    EXPECT_EQ(inUtf8.removed, inGbk.removed);
  }
}

TEST(GbkSingleByteCharacters, EveryOperationWalksThemAsTheUtf8FormIsWalked) {
  for (const OperationCase& c : cases(kSingleByteRecords)) {
    SCOPED_TRACE(c.name);
    const Result inGbk = run(c, Encoding::Gbk);
    const Result inUtf8 = run(c, Encoding::Utf8);
    EXPECT_EQ(inUtf8.kept, inGbk.kept);
    EXPECT_EQ(inUtf8.removed, inGbk.removed);
  }
}

// A € typed into a box, merged from a UTF-8 file or imported from a GBK file is the byte 0x80
// in GBK lines, and the columns after it stay where they are.
TEST(GbkSingleByteCharacters, TypedMergedAndImportedSplitTheSameWay) {
  const auto deleteFirstColumn = [](EngineState& state) {
    RecordingHost host;
    host.setText("编辑框1", ",");
    host.setText("编辑框5", "1");
    Job job(state, host);
    runJob(job, kDeleteColumnOperation.steps);
  };
  {
    EngineState state;
    state.store.workingLines.append(gbk("5元,价格"));
    RecordingHost host;
    host.setText("编辑框4", "元");
    host.setText("编辑框6", "€");
    Job job(state, host);
    runJob(job, kReplaceTextOperation.steps);
    ASSERT_EQ(state.store.workingLines.at(1), "5\x80" + gbk(",价格"));
    deleteFirstColumn(state);
    EXPECT_EQ(state.store.workingLines.at(1), gbk("价格"));
  }
  TempDir dir;
  {
    writeFile(dir.path() + "/euro.txt", "\xEF\xBB\xBF€,5\r\n\uF8F5,6\r\n");
    EngineState state;
    state.store.workingLines.append(gbk("元,4"));
    RecordingHost host;
    host.setGbkText("编辑框11", Text(dir.path() + "/euro.txt"));
    Job job(state, host);
    runJob(job, kMergeFilesOperation.steps);
    ASSERT_EQ(state.store.workingLines.count(), 3);
    EXPECT_EQ(state.store.workingLines.at(2), "\x80,5");
    deleteFirstColumn(state);
    EXPECT_EQ(state.store.workingLines.at(1), "4");
    EXPECT_EQ(state.store.workingLines.at(2), "5");
    EXPECT_EQ(state.store.workingLines.at(3), "6");
  }
  {
    // LF alone: a reader that took 0x80 and 0xFF for lead bytes would join the lines.
    writeFile(dir.path() + "/gbk.txt", "\x80,5\n\xFF,6\n7\x80\n");
    EngineState state;
    RecordingHost host;
    host.answerDialog(Text(dir.path() + "/gbk.txt"));
    {
      Job job(state, host, FrameKind::File);
      runJob(job, kImportSteps);
    }
    ASSERT_EQ(state.store.workingLines.count(), 3);
    EXPECT_EQ(state.store.encoding, Encoding::Gbk);
    deleteFirstColumn(state);
    EXPECT_EQ(state.store.workingLines.at(1), "5");
    EXPECT_EQ(state.store.workingLines.at(2), "6");
    EXPECT_EQ(state.store.workingLines.at(3), "7\x80");
  }
}

TEST(Utf8Lines, CharactersBeyondGbkPassThroughWhole) {
  // An emoji is four bytes in UTF-8; the delimiter and the find text may be beyond GBK too.
  const std::string smile = "\xF0\x9F\x98\x80";
  EngineState state;
  state.store.encoding = Encoding::Utf8;
  state.store.workingLines.append("a" + smile + "b" + smile + "c,中");
  // The default host hands texts over as GBK; a Unicode host gives them whole.
  struct Utf8Host : RecordingHost {
    std::optional<Text> controlTextIn(std::string_view form, Encoding encoding) override {
      if (form == "编辑框1") return convertText("\xF0\x9F\x98\x80", Encoding::Utf8, encoding);
      return RecordingHost::controlTextIn(form, encoding);
    }
  } unicode;
  unicode.setText("编辑框5", "2");
  Job deleting(state, unicode);
  runJob(deleting, kDeleteColumnOperation.steps);
  EXPECT_EQ(state.store.workingLines.at(1), "a" + smile + "c,中");
}

TEST(Utf8Lines, FilesJoinInTheWorkingLinesEncoding) {
  TempDir dir;
  const std::string gbkFile = dir.path() + "/gbk.txt";
  const std::string utf8File = dir.path() + "/utf8.txt";
  writeFile(gbkFile, gbk("李四,上海\r\n王五,北京\r\n"));
  writeFile(utf8File, "\xEF\xBB\xBF张三,北京\r\n\xF0\x9F\x98\x80,x\r\n");

  // A GBK file merged into UTF-8 lines becomes UTF-8.
  {
    EngineState state;
    state.store.encoding = Encoding::Utf8;
    state.store.workingLines.append("赵六,深圳");
    RecordingHost host;
    host.setGbkText("编辑框11", Text(gbkFile));
    Job job(state, host);
    runJob(job, kMergeFilesOperation.steps);
    ASSERT_EQ(state.store.workingLines.count(), 3);
    EXPECT_EQ(state.store.workingLines.at(2), "李四,上海");
    EXPECT_EQ(state.store.encoding, Encoding::Utf8);
  }
  // A UTF-8 file with a character beyond GBK cannot join GBK lines: nothing changes, and the
  // message names the file and the line.
  {
    EngineState state;
    state.store.workingLines.append(gbk("赵六,深圳"));
    RecordingHost host;
    host.setGbkText("编辑框11", Text(utf8File));
    Job job(state, host);
    const JobOutcome outcome = runJob(job, kMergeFilesOperation.steps);
    EXPECT_FALSE(outcome.ran());
    EXPECT_EQ(state.store.workingLines.count(), 1);
    EXPECT_NE(
        platform::gbkToUtf8Lossy(outcome.message).find(utf8File + "\n文件是 UTF-8 编码，其第 2 行"),
        std::string::npos)
        << platform::gbkToUtf8Lossy(outcome.message);
  }
  // Compared against by column: the UTF-8 file's values meet GBK lines converted.
  {
    EngineState state;
    for (const char* line : {"1,张三", "2,李四", "3,王五"})
      state.store.workingLines.append(gbk(line));
    const std::string compare = dir.path() + "/names.txt";
    writeFile(compare, "x,张三\ny,王五\n");
    RecordingHost host;
    host.setText("编辑框1", ",");
    host.setGbkText("编辑框27", Text(compare));
    host.setText("编辑框28", "2");
    host.setText("编辑框29", "2");
    Job job(state, host);
    runJob(job, kSubtractFileByColumnOperation.steps);
    ASSERT_EQ(state.store.workingLines.count(), 1);
    EXPECT_EQ(state.store.workingLines.at(1), gbk("2,李四"));
  }
}

}  // namespace
}  // namespace quorvan
