// Steps that work line by line, streamed block by block, against the same steps run in memory
// as the window runs them: kept lines, removed lines, byte order mark and messages.
#include "spill/line_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/columns.h"
#include "core/job_runner.h"
#include "io/file_messages.h"
#include "io/import_export.h"
#include "ops/column_edit.h"
#include "ops/filter_lines.h"
#include "ops/generate_column.h"
#include "ops/line_steps.h"
#include "ops/mobile_filter.h"
#include "ops/replace_format.h"
#include "ops/strip_characters.h"
#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/support/random_records.h"
#include "tests/support/recording_host.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::RecordingHost;
using testing::TempDir;
using Lines = std::vector<std::string>;

// One step and its settings (UTF-8 texts by form name; "1" ticks a check box).
struct Step {
  const OperationDescriptor* operation;
  std::vector<std::pair<std::string_view, std::string>> settings;
};

void fill(RecordingHost& host, const Step& step) {
  for (const auto& [form, value] : step.settings) {
    if (form.starts_with("选择框")) {
      host.setChecked(form, value == "1");
    } else {
      host.setText(form, value);
    }
  }
}

struct Result {
  Lines kept;
  Lines removed;
  bool mark = false;
  std::vector<std::string> messages;  // UTF-8, as shown
};

// Import, then each step as "开始处理" runs it, each with its own panel.
Result inMemory(const std::string& path, EncodingChoice choice, const std::vector<Step>& chain) {
  EngineState state;
  RecordingHost importHost;
  state.store.importEncoding = choice;
  importHost.answerDialog(path);
  Result result;
  {
    Job job(state, importHost, FrameKind::File);
    runJob(job, kImportSteps);
  }
  result.messages = importHost.messages();
  for (const Step& step : chain) {
    RecordingHost host;
    fill(host, step);
    Job job(state, host);
    const JobOutcome outcome = runJob(job, step.operation->steps);
    for (const std::string& message : host.messages()) result.messages.push_back(message);
    // A refused step ends the run: nothing is written.
    if (!outcome.ran()) return result;
  }
  result.kept = linesOf(state.store.workingLines);
  result.removed = linesOf(state.store.removedLines);
  result.mark = state.store.byteOrderMark;
  return result;
}

struct Collected : spill::LineOutput {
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

std::string shown(const JobOutcome& outcome) {
  return outcome.shown && !outcome.message.empty() ? platform::gbkToUtf8Lossy(outcome.message)
                                                   : std::string();
}

// The same through a stream; `seekable`: the file read as a regular file (told by a first
// pass) or as a pipe (told by its first block).
Result streamed(const std::string& path, EncodingChoice choice, const std::vector<Step>& chain,
                bool seekable) {
  Result result;
  platform::InputFile file;
  EXPECT_TRUE(file.open(path));
  spill::LineStream stream(file, choice, seekable);
  if (!stream.tellEncoding()) {
    result.messages.push_back(shown(readFailure(Text(path), stream.failure())));
    return result;
  }
  EngineState state;
  state.store.encoding = stream.encoding().encoding;
  std::vector<RecordingHost> hosts(chain.size());
  std::vector<std::unique_ptr<spill::LineStep>> owned;
  std::vector<spill::LineStep*> steps;
  size_t removedFrom = SIZE_MAX;
  std::optional<JobOutcome> refusal;
  for (size_t i = 0; i < chain.size(); ++i) {
    fill(hosts[i], chain[i]);
    Job job(state, hosts[i]);
    JobOutcome refused;
    owned.push_back(makeLineStep(*chain[i].operation, job, refused));
    if (!owned.back()) {
      refusal = refused;
      break;
    }
    if (removesLines(chain[i].operation->kind)) removedFrom = i;
    steps.push_back(owned.back().get());
  }
  Collected kept, removed;
  std::atomic<int32_t> progress{0};
  const spill::StreamOutcome outcome = stream.run(steps, removedFrom, refusal ? nullptr : &kept,
                                                  refusal ? nullptr : &removed, progress);
  EXPECT_EQ(outcome.kind, spill::StreamOutcome::Kind::Done);
  result.messages.push_back(shown(importedOutcome(outcome.read.lines, outcome.read)));
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string message = shown(lineStepClosing(*chain[i].operation, outcome.removed[i]));
    if (!message.empty()) result.messages.push_back(message);
  }
  if (refusal) {
    if (!shown(*refusal).empty()) result.messages.push_back(shown(*refusal));
    return result;
  }
  EXPECT_EQ(kept.mark, removed.mark);
  result.kept = kept.lines;
  result.removed = removed.lines;
  result.mark = kept.mark;
  return result;
}

// The inputs a stream must cut as import cuts them, as UTF-8 text (each written in GBK and in
// UTF-8) or as raw bytes.
struct Shape {
  std::string name;
  std::string text;
  bool raw = false;
  // Its first block holds no character of two or more bytes: in UTF-8 a pipe of it is GBK.
  bool toldLate = false;
};

// One to five fields of words, some with a number after them.
std::string randomRecords(int lines, uint32_t seed, std::string_view end) {
  static constexpr std::string_view kWords[] = {"张三", "李四",        "abc",       "",
                                                " x ",  "13800138000", "中文,字符", "1,2"};
  const testing::RandomField fields[] = {{kWords, 1000, 0, 3}};
  const std::string_view ends[] = {end};
  return testing::randomRecords(lines, seed, {fields, 4, ends});
}

template <size_t N>
std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::vector<Shape> shapes() {
  const size_t block = LineReader::kDefaultBlock;
  return {
      {"random CR LF", randomRecords(20000, 1, "\r\n")},
      {"random LF, no final end", randomRecords(20000, 2, "\n") + "last,行"},
      {"one line longer than a block",
       "a,b,c\n" + std::string(block + 1000, 'x') + ",中,1\r\nd,e\n", false, true},
      {"one line", "张三,1,2"},
      {"empty", ""},
      {"empty lines and a NUL", bytes("\r\n\n1,2,3\r\n\r\n4,5\0 6,7\r\n"), true},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + randomRecords(300, 3, "\n"), true},
      // ASCII for more than a block, then UTF-8: a file is UTF-8, a pipe GBK, as import says.
      {"UTF-8 past the first block", std::string(block, 'x') + "\n\xE4\xB8\xAD,1\n", true, true},
      {"GBK past UTF-8", randomRecords(300, 5, "\n") + "\xD6\xD0,1\n", true},
  };
}

std::string inEncoding(const Shape& shape, Encoding encoding) {
  if (shape.raw || encoding == Encoding::Utf8) return shape.text;
  return *platform::utf8ToGbk(shape.text);
}

std::vector<std::vector<Step>> chains() {
  const auto& d = kDelimiterBoxName;
  const Step swap{&kSwapColumnsOperation,
                  {{d, ","}, {kSwapFirstColumnBox, "1"}, {kSwapSecondColumnBox, "3"}}};
  const Step remove{&kDeleteColumnOperation, {{d, ","}, {kDeleteColumnBox, "2"}}};
  const Step suffix{&kAppendSuffixOperation,
                    {{d, ","}, {kSuffixColumnBox, "2"}, {kSuffixTextBox, "后"}}};
  const Step replace{&kReplaceTextOperation, {{kFindTextBox, "张"}, {kReplacementBox, "章,"}}};
  const Step erase{&kReplaceTextOperation, {{kFindTextBox, "1"}}};
  const Step format{&kFormatLinesOperation, {{d, ","}}};
  const Step generate{&kGenerateColumnOperation, {{d, "|"}, {kPatternBox, "生成"}}};
  const Step strip{&kStripCharactersOperation,
                   {{d, ","}, {kStripColumnBox, "1"}, {kRemoveDigitsCheck, "1"}}};
  const Step keep{&kStripCharactersOperation,
                  {{d, ","}, {kStripColumnBox, "2"}, {kKeepAlphanumericCheck, "1"}}};
  // Refused: two equal columns (silently), no delimiter (said).
  const Step sameColumns{&kSwapColumnsOperation,
                         {{d, ","}, {kSwapFirstColumnBox, "2"}, {kSwapSecondColumnBox, "2"}}};
  const Step noDelimiter{&kFormatLinesOperation, {}};
  // Column 1 holds a digit; column 2 is shorter than 3 (form names of the filter's panel).
  const Step digits{&kFilterLinesOperation, {{d, ","}, {"编辑框10", "1"}, {"选择框6", "1"}}};
  const Step shorter{&kFilterLinesOperation,
                     {{d, ","}, {"编辑框10", "2"}, {"选择框4", "1"}, {"编辑框12", "3"}}};
  const Step mobile{&kFilterMobileNumbersOperation,
                    {{d, ","}, {kMobileColumnBox, "1"}, {kKeepMobileBox, "1"}}};
  const Step noColumn{&kFilterMobileNumbersOperation, {{d, ","}, {kKeepMobileBox, "1"}}};
  return {{swap},
          {remove},
          {suffix},
          {replace},
          {erase},
          {format},
          {generate},
          {strip},
          {keep},
          {noDelimiter},
          {replace, swap, format, strip, suffix, erase},
          {erase, remove, sameColumns, format},
          {generate, remove, generate},
          {digits},
          {shorter},
          {mobile},
          // The removed lines are the last removing step's, as that step saw them.
          {replace, shorter, swap, mobile, format},
          {digits, erase, suffix},
          {shorter, noColumn}};
}

class LineStreamTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(LineStreamTest, EveryStepAndChainGivesTheInMemoryResult) {
  const std::vector<std::vector<Step>> all = chains();
  for (const Shape& shape : shapes()) {
    for (Encoding encoding : {Encoding::Gbk, Encoding::Utf8}) {
      if (shape.raw && encoding == Encoding::Gbk) continue;
      const std::string path = dir.file("in.txt");
      testing::writeFile(path, inEncoding(shape, encoding));
      for (size_t c = 0; c < all.size(); ++c) {
        for (bool seekable : {true, false}) {
          SCOPED_TRACE(shape.name + (encoding == Encoding::Gbk ? " GBK" : " UTF-8") + " chain " +
                       std::to_string(c) + (seekable ? " file" : " pipe"));
          // A pipe is told by its first block, not by the whole file.
          if (!seekable && shape.toldLate && encoding == Encoding::Utf8) continue;
          Result want = inMemory(path, EncodingChoice::Auto, all[c]);
          const Result got = streamed(path, EncodingChoice::Auto, all[c], seekable);
          EXPECT_EQ(got.kept, want.kept);
          EXPECT_EQ(got.removed, want.removed);
          EXPECT_EQ(got.mark, want.mark);
          EXPECT_EQ(got.messages, want.messages);
        }
      }
    }
  }
}

TEST_F(LineStreamTest, AnEncodingGivenIsTakenAsImportTakesIt) {
  const std::string path = dir.file("in.txt");
  testing::writeFile(path, "\xEF\xBB\xBF\xE4\xB8\xAD,\xD6\xD0,1\r\n");
  const std::vector<Step> chain = {{&kFormatLinesOperation, {{kDelimiterBoxName, ","}}}};
  for (EncodingChoice choice : {EncodingChoice::Gbk, EncodingChoice::Utf8}) {
    const Result want = inMemory(path, choice, chain);
    const Result got = streamed(path, choice, chain, true);
    EXPECT_EQ(got.kept, want.kept);
    EXPECT_EQ(got.mark, want.mark);
    EXPECT_EQ(got.messages, want.messages);
  }
}

TEST_F(LineStreamTest, AUtf16FileIsRefusedBeforeAnyLine) {
  const std::string path = dir.file("in.txt");
  testing::writeFile(path, std::string("\xFF\xFE"
                                       "a\0",
                                       4));
  const std::vector<Step> chain = {{&kFormatLinesOperation, {{kDelimiterBoxName, ","}}}};
  EXPECT_EQ(streamed(path, EncodingChoice::Auto, chain, true).messages,
            inMemory(path, EncodingChoice::Auto, chain).messages);
}

TEST_F(LineStreamTest, GeneratedColumnsDrawAsInMemory) {
  const std::string path = dir.file("in.txt");
  testing::writeFile(path, randomRecords(2000, 9, "\r\n"));
  const std::vector<Step> chain = {
      {&kGenerateColumnOperation, {{kDelimiterBoxName, "|"}, {kPatternBox, "G\\3\\"}}}};
  const Result want = inMemory(path, EncodingChoice::Auto, chain);
  const Result got = streamed(path, EncodingChoice::Auto, chain, true);
  ASSERT_EQ(got.kept.size(), want.kept.size());
  for (size_t i = 0; i < got.kept.size(); ++i) {
    const size_t bar = want.kept[i].rfind('|');
    EXPECT_EQ(got.kept[i].substr(0, bar + 2), want.kept[i].substr(0, bar + 2));
    EXPECT_EQ(got.kept[i].size(), want.kept[i].size());
  }
}

}  // namespace
}  // namespace quorvan
