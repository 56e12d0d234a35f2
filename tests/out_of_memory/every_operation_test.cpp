// Memory running short at any allocation of any operation, through the path "开始处理" takes:
// the process lives on, the user is told, and the lines are exactly as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/job_frame.h"
#include "core/job_runner.h"
#include "ops/operation_table.h"
#include "tests/out_of_memory/failing_allocator.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::failAllocationNumber;
using testing::linesOf;
using testing::makeLines;
using testing::TempDir;
using Lines = std::vector<std::string>;

// What one run of an operation leaves behind.
struct Result {
  JobOutcome outcome;
  Lines working;
  Lines removed;
};

// The window as these runs need it, allocating nothing of its own, so that every allocation
// counted is the engine's. The settings are GBK already (ASCII and paths).
class QuietHost : public JobHost {
 public:
  std::map<std::string, Text, std::less<>> texts;
  std::map<std::string, bool, std::less<>> checks;
  int messages = 0;

  Text controlText(std::string_view formName) override {
    auto found = texts.find(formName);
    return found == texts.end() ? Text() : found->second;
  }
  bool isChecked(std::string_view formName) override {
    auto found = checks.find(formName);
    return found != checks.end() && found->second;
  }
  void setControlText(std::string_view, TextView) override {}
  void setEnabled(std::string_view, bool) override {}
  void setProgressBar(int32_t) override {}
  void clearItems() override {}
  void setItemCount(int32_t) override {}
  void showMessage(TextView, MessageIcon) override { ++messages; }
  // A job that ends before its body (a refusal) stops being counted here.
  void jobEnds() override { testing::stopCounting(); }
  std::optional<Text> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
};

JobSteps gSteps;
uint64_t gFailing = 0;
JobOutcome gOutcome;

// The operation's own steps with one allocation set to fail, as the window's job runs them:
// counted from the check before the frame to the job's last call of the host.
std::optional<JobOutcome> armedCheck(Job& job) {
  if (gFailing == 0) {
    testing::countAllocations();
  } else {
    failAllocationNumber(gFailing);
  }
  try {
    std::optional<JobOutcome> stop = gSteps.before ? gSteps.before(job) : std::nullopt;
    if (stop) gOutcome = *stop;
    return stop;
  } catch (const std::bad_alloc&) {
    gOutcome = JobOutcome::outOfMemory(outOfMemoryMessage());
    throw;
  }
}

// Counting stops as the body returns: keeping its outcome allocates.
JobOutcome armedBody(Job& job) {
  try {
    JobOutcome outcome = gSteps.body(job);
    testing::stopCounting();
    gOutcome = outcome;
    return outcome;
  } catch (const std::bad_alloc&) {
    testing::stopCounting();
    gOutcome = JobOutcome::outOfMemory(outOfMemoryMessage());
    throw;
  }
}

struct Fixture {
  TempDir dir;
  std::string otherFile = dir.file("other.txt");
  std::string parts = dir.file("parts");
  Lines lines;

  explicit Fixture(int count = 40) {
    std::string other;
    for (int i = 0; i < count; ++i) {
      const std::string number = "13" + std::to_string(800000000 + i * 7919);
      lines.push_back(number + ",name" + std::to_string(i % 9) + ",,city" + std::to_string(i % 5));
      if (i % 3 == 0) other += number + ",x\r\n";
    }
    lines.push_back(lines[3]);
    lines.push_back("abc");
    testing::writeFile(otherFile, other);
    std::filesystem::create_directory(parts);
  }

  // Every operation's settings, so that each one does real work on the lines.
  void configure(QuietHost& host, OperationKind kind) const {
    host.texts["编辑框1"] = ",";
    const std::map<OperationKind, std::vector<std::pair<const char*, std::string>>> boxes = {
        {OperationKind::SwapColumns, {{"编辑框2", "1"}, {"编辑框3", "2"}}},
        {OperationKind::DeleteColumn, {{"编辑框5", "2"}}},
        {OperationKind::ReplaceText, {{"编辑框4", "name"}, {"编辑框6", "full name"}}},
        {OperationKind::AppendSuffix, {{"编辑框8", "2"}, {"编辑框7", "!"}}},
        {OperationKind::GenerateColumn, {{"编辑框9", "id\\3\\"}}},
        {OperationKind::MergeFiles, {{"编辑框11", otherFile}}},
        {OperationKind::FilterLines, {{"编辑框10", "2"}, {"编辑框12", "6"}}},
        {OperationKind::RemoveDuplicatesByColumn, {{"编辑框19", "4"}}},
        {OperationKind::FilterMobileNumbers, {{"编辑框25", "1"}}},
        {OperationKind::SubtractFile, {{"编辑框26", otherFile}}},
        {OperationKind::SubtractFileByColumn,
         {{"编辑框27", otherFile}, {"编辑框28", "1"}, {"编辑框29", "1"}}},
        {OperationKind::AppendBlankLines, {{"编辑框31", "3"}}},
        {OperationKind::StripCharacters, {{"编辑框30", "2"}}},
        {OperationKind::SortByColumn, {{"编辑框33", "2"}}},
        {OperationKind::SplitExport, {{"编辑框34", "3"}, {"编辑框36", parts}}},
    };
    if (auto found = boxes.find(kind); found != boxes.end()) {
      for (const auto& [box, value] : found->second) host.texts[box] = value;
    }
    for (const char* box : {"选择框4", "选择框12", "选择框20", "选择框19"}) host.checks[box] = true;
  }

  // One run of the operation, the allocation numbered `failing` failing (0: none).
  Result run(const OperationDescriptor& entry, uint64_t failing) const {
    EngineState state;
    state.store.workingLines = makeLines(lines);
    state.store.removedLines = makeLines({"removed before"});
    state.store.lastImportedPath = Text(dir.file("in.txt"));
    QuietHost host;
    configure(host, entry.kind);
    host.checks[std::string(entry.radio.formName)] = true;
    OperationDescriptor armed = entry;
    armed.steps.before = armedCheck;
    armed.steps.body = armedBody;
    gSteps = entry.steps;
    gFailing = failing;
    gOutcome = {};
    const OperationDescriptor* table[] = {&armed};
    dispatchOperation(state, host, table);
    for (int i = 0; i < 10000 && !state.gate.idle(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_TRUE(state.gate.idle()) << entry.command;
    // Every run ends with a word to the user, unless it was refused silently.
    EXPECT_EQ(host.messages, gOutcome.shown && !gOutcome.message.empty() ? 1 : 0);
    return {gOutcome, linesOf(state.store.workingLines), linesOf(state.store.removedLines)};
  }
};

// Operations whose result is drawn at random: only the count can be compared.
bool drawsAtRandom(OperationKind kind) {
  return kind == OperationKind::ShuffleLines || kind == OperationKind::GenerateColumn;
}

// Runs the operation with each of its allocations failing in turn.
void failEachAllocation(const Fixture& fixture, const OperationDescriptor& entry) {
  const Result normal = fixture.run(entry, 0);
  ASSERT_TRUE(normal.outcome.ran());
  // Zero for a job that needs no memory (shuffle): then nothing can run short.
  const uint64_t allocations = testing::allocationsCounted();
  uint64_t failures = 0;
  for (uint64_t failing = 1; failing <= allocations; ++failing) {
    const Result result = fixture.run(entry, failing);
    if (result.outcome.ran()) {
      // The failed allocation was one the job could do without (a saving, a second thread).
      EXPECT_EQ(result.working.size(), normal.working.size()) << failing;
      if (!drawsAtRandom(entry.kind)) {
        EXPECT_EQ(result.working, normal.working) << failing;
      }
      continue;
    }
    ++failures;
    EXPECT_EQ(result.outcome.kind, OutcomeKind::OutOfMemory) << failing;
    EXPECT_EQ(result.working, fixture.lines) << "allocation " << failing;
    EXPECT_EQ(result.removed, Lines{"removed before"}) << "allocation " << failing;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(failures > 0, allocations > 0);
}

class OutOfMemory : public ::testing::TestWithParam<size_t> {};

TEST_P(OutOfMemory, AnyFailedAllocationLeavesTheLinesAsTheyWere) {
  failEachAllocation(Fixture(), *operationTable()[GetParam()]);
}

// The column sort and the by-column comparison take their pass-by-pass way on longer lists.
TEST(OutOfMemoryOnLongerLists, AnyFailedAllocationOfTheColumnSortsLeavesTheLinesAsTheyWere) {
  const Fixture fixture(5000);
  for (const OperationDescriptor* entry :
       {&kSortByColumnOperation, &kSubtractFileByColumnOperation}) {
    SCOPED_TRACE(std::string(entry->radio.caption));
    failEachAllocation(fixture, *entry);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OutOfMemory,
                         ::testing::Range(size_t(0), operationTable().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name(operationTable()[info.param]->command);
                           std::erase(name, '-');
                           return name + std::to_string(info.param);
                         });

}  // namespace
}  // namespace quorvan
