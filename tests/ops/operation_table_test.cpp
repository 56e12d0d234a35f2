#include "ops/operation_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/columns.h"
#include "core/engine_state.h"
#include "core/job_runner.h"
#include "io/merge_split.h"
#include "ops/carrier_table_file.h"
#include "ops/column_edit.h"
#include "ops/column_sort.h"
#include "ops/dedupe.h"
#include "ops/filter_lines.h"
#include "ops/generate_column.h"
#include "ops/mobile_filter.h"
#include "ops/replace_format.h"
#include "ops/shuffle_blank.h"
#include "ops/sort_lines.h"
#include "ops/strip_characters.h"
#include "ops/subtract_file.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using testing::RecordingHost;
using testing::TempDir;
using testing::writeFile;

struct Expected {
  OperationKind kind;
  const char* radio;
  const char* caption;
  JobBody body;
  FrameKind frame;
  int page;
  const char* panel;
};

// The operations in the order the dispatcher tests their radio buttons.
const Expected kExpected[] = {
    {OperationKind::SortLines, "单选框6", "快速排序", SortLines, FrameKind::Job, 16, "分组框17"},
    {OperationKind::RemoveDuplicates, "单选框1", "剔除重复", RemoveDuplicates, FrameKind::Job, 0,
     "分组框2"},
    {OperationKind::SwapColumns, "单选框3", "列交换位置", SwapColumns, FrameKind::Job, 1,
     "分组框3"},
    {OperationKind::DeleteColumn, "单选框4", "指定列删除", DeleteColumn, FrameKind::Job, 2,
     "分组框4"},
    {OperationKind::ReplaceText, "单选框9", "文本替换", ReplaceText, FrameKind::Job, 3, "分组框5"},
    {OperationKind::FormatLines, "单选框7", "格式化", FormatLines, FrameKind::Job, 0, "分组框2"},
    {OperationKind::AppendSuffix, "单选框2", "指定列添加后缀", AppendSuffix, FrameKind::Job, 4,
     "分组框6"},
    {OperationKind::GenerateColumn, "单选框8", "生成自定义列", GenerateColumn, FrameKind::Job, 5,
     "分组框7"},
    {OperationKind::MergeFiles, "单选框5", "合并文件", MergeFiles, FrameKind::Job, 6, "分组框8"},
    {OperationKind::FilterLines, "单选框10", "筛选数据", FilterLines, FrameKind::Job, 7, "分组框9"},
    {OperationKind::RemoveDuplicatesByColumn, "单选框11", "剔除重复(按列对比)",
     RemoveDuplicatesByColumn, FrameKind::Job, 8, "分组框10"},
    {OperationKind::FilterMobileNumbers, "单选框12", "手机号筛选", FilterMobileNumbers,
     FrameKind::Job, 9, "分组框11"},
    {OperationKind::SubtractFile, "单选框13", "文本对比剔除", SubtractFile, FrameKind::Job, 10,
     "分组框12"},
    {OperationKind::SubtractFileByColumn, "单选框14", "文本对比剔除(按列对比)",
     SubtractFileByColumn, FrameKind::Job, 11, "分组框13"},
    {OperationKind::AppendBlankLines, "单选框15", "加入空行", AppendBlankLines, FrameKind::None, 12,
     "分组框14"},
    {OperationKind::StripCharacters, "单选框16", "去除杂质", StripCharacters, FrameKind::Job, 13,
     "分组框15"},
    {OperationKind::SortByColumn, "单选框17", "列排序", SortByColumn, FrameKind::Job, 14,
     "分组框16"},
    {OperationKind::SplitExport, "单选框18", "分割导出", SplitExport, FrameKind::Job, 15,
     "分组框18"},
    {OperationKind::ShuffleLines, "单选框19", "打乱顺序", ShuffleLines, FrameKind::Job, 0,
     "分组框2"},
};
static_assert(std::size(kExpected) == kOperationCount);

// The descriptor of a kind, or nullptr.
const OperationDescriptor* operationEntry(OperationKind kind) {
  for (const OperationDescriptor* operation : operationTable()) {
    if (operation->kind == kind) return operation;
  }
  return nullptr;
}

TEST(OperationTable, HoldsTheNineteenOperationsInDispatchOrder) {
  auto table = operationTable();
  ASSERT_EQ(table.size(), size_t(kOperationCount));
  for (size_t i = 0; i < table.size(); ++i) {
    const Expected& e = kExpected[i];
    SCOPED_TRACE(e.caption);
    EXPECT_EQ(table[i]->kind, e.kind);
    EXPECT_EQ(table[i]->radio.formName, e.radio);
    EXPECT_EQ(table[i]->radio.caption, e.caption);
    EXPECT_EQ(table[i]->steps.body, e.body);
    EXPECT_EQ(table[i]->steps.frame, e.frame);
    EXPECT_EQ(table[i]->panel->page, e.page);
    EXPECT_EQ(table[i]->panel->formName, e.panel);
    EXPECT_EQ(operationEntry(e.kind), table[i]);
  }
}

// What the stand-in bodies saw: which entry ran, on which thread, with which frame.
struct Run {
  size_t entry;
  std::thread::id thread;
  FrameKind frame;
};
std::mutex runsMutex;
std::condition_variable runsChanged;
std::vector<Run> runs;

template <size_t I>
JobOutcome recordingBody(Job& job) {
  std::lock_guard lock(runsMutex);
  runs.push_back({I, std::this_thread::get_id(), job.frame()});
  runsChanged.notify_all();
  return {};
}

// The real table with each body replaced by recordingBody<its index>.
template <size_t N>
struct RecordingTable {
  std::array<OperationDescriptor, N> copies;
  size_t size() const { return N; }
  const OperationDescriptor& operator[](size_t i) const { return copies[i]; }
  // Pointers to the copies where they are now (the table may have been moved).
  operator std::span<const OperationDescriptor* const>() const {
    for (size_t i = 0; i < N; ++i) table[i] = &copies[i];
    return table;
  }
  mutable std::array<const OperationDescriptor*, N> table{};
};

template <size_t... I>
RecordingTable<sizeof...(I)> recordingTable(std::index_sequence<I...>) {
  RecordingTable<sizeof...(I)> result{{*operationTable()[I]...}};
  // No check before the frame either: every recording body runs, whatever the settings.
  ((result.copies[I].steps.before = nullptr), ...);
  ((result.copies[I].steps.body = recordingBody<I>), ...);
  return result;
}

// Waits until the job's thread has given the controls back (its last use of the host).
bool waitForEnables(const RecordingHost& host, size_t count) {
  for (int i = 0; i < 5000; ++i) {
    size_t enables = 0;
    for (const auto& call : host.calls("setEnabled")) enables += call.back() == '1';
    if (enables >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(OperationTable, EachRadioButtonStartsItsOwnBody) {
  const auto table = recordingTable(std::make_index_sequence<kOperationCount>());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(std::string(table[i].radio.caption));
    {
      std::lock_guard lock(runsMutex);
      runs.clear();
    }
    EngineState state;
    RecordingHost host;
    host.setChecked(table[i].radio.formName, true);
    dispatchOperation(state, host, table);

    std::unique_lock lock(runsMutex);
    if (table[i].steps.frame == FrameKind::None) {
      // Run at once on the calling thread, with no control touched.
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0].thread, std::this_thread::get_id());
      EXPECT_TRUE(host.calls().empty());
    } else {
      ASSERT_TRUE(
          runsChanged.wait_for(lock, std::chrono::seconds(10), [] { return !runs.empty(); }));
      EXPECT_NE(runs[0].thread, std::this_thread::get_id());
      lock.unlock();
      ASSERT_TRUE(waitForEnables(host, 5));
      lock.lock();
    }
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].entry, i);
    EXPECT_EQ(runs[0].frame, kExpected[i].frame);
    // The job's thread touches the state up to its last step: wait for it before the state goes.
    for (int t = 0; t < 5000 && !state.gate.idle(); ++t)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(state.gate.idle());
  }
}

TEST(OperationTable, TheFirstCheckedRadioWinsAndNoneCheckedIsReported) {
  const auto table = recordingTable(std::make_index_sequence<kOperationCount>());
  {
    std::lock_guard lock(runsMutex);
    runs.clear();
  }
  EngineState state;
  RecordingHost host;
  host.setChecked("单选框15", true);
  host.setChecked("单选框19", true);
  host.setChecked("单选框17", true);
  dispatchOperation(state, host, table);
  {
    std::lock_guard lock(runsMutex);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(table[runs[0].entry].radio.formName, "单选框15");
  }

  RecordingHost nothingChecked;
  dispatchOperation(state, nothingChecked, table);
  EXPECT_EQ(nothingChecked.calls(), (std::vector<std::string>{"showMessage info 请选择操作！"}));
}

// The real table: "加入空行" changes the lines before dispatchOperation returns, with no frame.
TEST(OperationTable, BlankLinesRunThroughTheDispatcherWithoutAFrame) {
  EngineState state;
  state.store.workingLines = makeLines({"1", "2", "3", "4", "5"});
  RecordingHost host;
  host.setChecked("单选框15", true);
  host.setText("编辑框31", "3");
  dispatchOperation(state, host, operationTable());
  EXPECT_EQ(linesOf(state.store.workingLines),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "", "", ""}));
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"clearItems", "setItemCount 8"}));
  EXPECT_FALSE(state.gate.busy());
}

// Each panel once, on the page it names; the pages run 0 ... 16 without a gap.
TEST(OperationTable, ThePagesComeFromThePanelsOfTheDescriptors) {
  const auto panels = settingsPanels();
  ASSERT_EQ(panels.size(), 17u);
  for (size_t page = 0; page < panels.size(); ++page) {
    EXPECT_EQ(panels[page]->page, int(page));
    // Pages 0 ... 14 hold "分组框2" ... "分组框16"; 15 and 16 hold "分组框18" and "分组框17".
    const int number = page < 15 ? int(page) + 2 : page == 15 ? 18 : 17;
    EXPECT_EQ(panels[page]->formName, "分组框" + std::to_string(number));
  }
}

// The names the window and the batch tool find controls by: no two controls share one.
TEST(OperationTable, EveryFormNameIsUsedOnce) {
  std::set<std::string_view> names;
  auto add = [&names](std::string_view name) { EXPECT_TRUE(names.insert(name).second) << name; };
  for (const Panel* panel : settingsPanels()) {
    add(panel->formName);
    for (const ControlSpec& control : panel->controls) add(control.formName);
  }
  for (const OperationDescriptor* operation : operationTable()) add(operation->radio.formName);
}

// The controls of the operation's own panel, and the delimiter box every operation may read.
// A setting the batch tool gives that no control of the window shows: the window takes the
// carrier table from its data folder instead.
bool isSettingWithoutControl(std::string_view box) { return box == kCarrierTableSetting; }

std::set<std::string_view> reachableControls(const OperationDescriptor& operation) {
  std::set<std::string_view> names{kDelimiterBoxName};
  for (const ControlSpec& control : operation.panel->controls) names.insert(control.formName);
  for (const CommandOption& option : operation.options) {
    for (const OptionValue& value : option.values) {
      if (isSettingWithoutControl(value.box)) names.insert(value.box);
    }
  }
  return names;
}

const ControlSpec* findControl(const Panel& panel, std::string_view formName) {
  for (const ControlSpec& control : panel.controls) {
    if (control.formName == formName) return &control;
  }
  return nullptr;
}

// Every option sets controls of its own operation's panel, and a value goes into an edit box
// that takes what the value is: a number into a number box, a path into a read-only box that
// an "打开" button of the panel fills with the same kind of choice.
TEST(OperationTable, EveryOptionSetsControlsOfItsOwnPanel) {
  for (const OperationDescriptor* operation : operationTable()) {
    SCOPED_TRACE(std::string(operation->command));
    const Panel& panel = *operation->panel;
    for (const CommandOption& option : operation->options) {
      SCOPED_TRACE(std::string(option.name));
      std::vector<std::string_view> boxes{option.checkBox};
      for (std::string_view box : option.uncheckBoxes) boxes.push_back(box);
      for (const OptionChoice& choice : option.choices) boxes.push_back(choice.checkBox);
      for (std::string_view box : boxes) {
        if (box.empty()) continue;
        const ControlSpec* control = findControl(panel, box);
        ASSERT_NE(control, nullptr) << box;
        EXPECT_EQ(control->kind, ControlKind::CheckBox) << box;
      }
      for (const OptionValue& value : option.values) {
        if (value.box.empty() || isSettingWithoutControl(value.box)) continue;
        const ControlSpec* box = findControl(panel, value.box);
        ASSERT_NE(box, nullptr) << value.box;
        ASSERT_EQ(box->kind, ControlKind::Edit) << value.box;
        switch (value.kind) {
          case ValueKind::Integer:
            EXPECT_EQ(box->input, Input::Integer) << value.box;
            break;
          case ValueKind::Decimal:
            EXPECT_EQ(box->input, Input::Decimal) << value.box;
            break;
          case ValueKind::Text:
            EXPECT_EQ(box->input, Input::Text) << value.box;
            break;
          case ValueKind::Path:
          case ValueKind::Folder: {
            EXPECT_EQ(box->input, Input::ReadOnly) << value.box;
            const Browse expected = value.kind == ValueKind::Folder ? Browse::Folder
                                    : option.repeatable             ? Browse::TextFiles
                                                                    : Browse::TextFile;
            const bool browsed = std::any_of(panel.controls.begin(), panel.controls.end(),
                                             [&](const ControlSpec& c) {
                                               return c.kind == ControlKind::Button &&
                                                      c.fills == value.box && c.browse == expected;
                                             });
            EXPECT_TRUE(browsed) << value.box;
            break;
          }
        }
      }
    }
  }
}

// A host that notes the name of every control a body reads.
class ReadingHost : public RecordingHost {
 public:
  Text controlText(std::string_view formName) override {
    note(formName);
    return RecordingHost::controlText(formName);
  }
  bool isChecked(std::string_view formName) override {
    note(formName);
    return RecordingHost::isChecked(formName);
  }
  std::set<std::string> read() const {
    std::lock_guard lock(mutex_);
    return read_;
  }

 private:
  void note(std::string_view formName) {
    std::lock_guard lock(mutex_);
    read_.insert(std::string(formName));
  }
  mutable std::mutex mutex_;
  std::set<std::string> read_;
};

// Runs the body once with its panel empty and once with every box filled and ticked (paths to
// a real file and folder), and returns the names of all the controls it read.
std::set<std::string> controlsReadBy(const OperationDescriptor& operation) {
  TempDir dir;
  writeFile(dir.file("other.txt"), "b,2\r\nc,3\r\n");
  const std::string folder = dir.file("parts");
  std::filesystem::create_directory(folder);
  std::set<std::string> read;
  for (bool filled : {false, true}) {
    EngineState state;
    state.store.workingLines = makeLines({"a,1", "b,2", "13800138000,x"});
    state.store.lastImportedPath = Text(dir.file("in.txt"));
    ReadingHost host;
    host.setText(kDelimiterBoxName, ",");
    if (filled) {
      for (const ControlSpec& control : operation.panel->controls) {
        if (control.kind == ControlKind::CheckBox) host.setChecked(control.formName, true);
        if (control.kind != ControlKind::Edit) continue;
        host.setText(control.formName,
                     control.input == Input::ReadOnly ? dir.file("other.txt") : std::string("1"));
      }
      for (const CommandOption& option : operation.options) {
        for (const OptionValue& value : option.values) {
          if (value.kind == ValueKind::Folder) host.setText(value.box, folder);
        }
      }
    }
    Job job(state, host, operation.steps.frame);
    runJob(job, operation.steps);
    for (const std::string& name : host.read()) read.insert(name);
  }
  return read;
}

TEST(OperationTable, EveryControlABodyReadsIsOnItsPanel) {
  for (const OperationDescriptor* operation : operationTable()) {
    SCOPED_TRACE(std::string(operation->radio.caption));
    const std::set<std::string_view> reachable = reachableControls(*operation);
    const std::set<std::string> read = controlsReadBy(*operation);
    for (const std::string& name : read) EXPECT_TRUE(reachable.count(name)) << name;
    // And it reads its panel's settings at all: every option's boxes are among them.
    for (const CommandOption& option : operation->options) {
      for (const OptionValue& value : option.values) {
        if (value.box.empty()) continue;
        EXPECT_TRUE(read.count(std::string(value.box))) << value.box;
      }
    }
  }
}

// The batch tool's streamed and spilled runs judge a step's settings through its descriptor:
// whatever the panel holds, each operation with a check is refused exactly when its job is,
// with the same message.
TEST(OperationTable, TheDescriptorsCheckRefusesAsTheJobDoes) {
  // An empty panel, then a delimiter, then also 1 in every number box and "x" in every text box.
  for (const OperationDescriptor* operation : operationTable()) {
    if (!operation->settings.check) continue;
    SCOPED_TRACE(std::string(operation->radio.caption));
    for (int filled = 0; filled < 3; ++filled) {
      RecordingHost host;
      if (filled > 0) host.setText(kDelimiterBoxName, ",");
      for (const ControlSpec& control : operation->panel->controls) {
        if (filled < 2 || control.kind != ControlKind::Edit) continue;
        host.setText(control.formName, control.input == Input::Text ? "x" : "1");
      }
      const std::optional<JobOutcome> refusal =
          operation->settings.refusalOf(operation->settings.readFrom(host, Encoding::Gbk));
      EngineState state;
      state.store.workingLines = makeLines({"a,1", "b,2"});
      Job job(state, host, operation->steps.frame);
      const JobOutcome outcome = runJob(job, operation->steps);
      EXPECT_EQ(outcome.kind == OutcomeKind::Refused, refusal.has_value()) << filled;
      if (refusal) {
        EXPECT_EQ(outcome.message, refusal->message) << filled;
      }
    }
  }
}

}  // namespace
}  // namespace quorvan
