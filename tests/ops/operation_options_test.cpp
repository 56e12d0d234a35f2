// The batch tool's options reach every control of the settings pages, each edit box through
// exactly one option, so a mistyped form name in the table shows here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/columns.h"
#include "core/command_option.h"
#include "ops/carrier_table_file.h"
#include "ops/operation_table.h"

namespace quorvan {
namespace {

struct Reach {
  std::map<std::string, int> valueBoxes;  // edit box -> options filling it
  std::set<std::string> checkBoxes;
};

Reach reachOfAllOptions() {
  Reach reach;
  auto add = [&reach](std::span<const CommandOption> options) {
    for (const auto& option : options) {
      if (!option.checkBox.empty()) reach.checkBoxes.insert(std::string(option.checkBox));
      for (const auto& choice : option.choices)
        reach.checkBoxes.insert(std::string(choice.checkBox));
      for (const auto& value : option.values) {
        if (!value.box.empty()) ++reach.valueBoxes[std::string(value.box)];
      }
    }
  };
  add(commonCommandOptions());
  for (const OperationDescriptor* entry : operationTable()) add(entry->options);
  return reach;
}

// The window's edit boxes and check boxes, on every page and in the operation group.
Reach controlsOfTheWindow() {
  Reach controls;
  controls.valueBoxes[std::string(kDelimiterBoxName)] = 1;
  for (const Panel* panel : settingsPanels()) {
    for (const ControlSpec& control : panel->controls) {
      if (control.kind == ControlKind::Edit) controls.valueBoxes[std::string(control.formName)] = 1;
      if (control.kind == ControlKind::CheckBox)
        controls.checkBoxes.insert(std::string(control.formName));
    }
  }
  return controls;
}

TEST(OperationOptions, EveryEditBoxIsFilledByExactlyOneOption) {
  const Reach reach = reachOfAllOptions();
  Reach window = controlsOfTheWindow();
  // The window as it stands: "编辑框1" ... "编辑框36".
  EXPECT_EQ(window.valueBoxes.size(), 36u);
  for (int n = 1; n <= 36; ++n)
    EXPECT_EQ(window.valueBoxes.count("编辑框" + std::to_string(n)), 1u);
  // And the one setting no box shows: the window takes its carrier table from the data folder.
  window.valueBoxes[std::string(kCarrierTableSetting)] = 1;
  EXPECT_EQ(reach.valueBoxes, window.valueBoxes);
}

TEST(OperationOptions, EveryCheckBoxCanBeTicked) {
  const Reach reach = reachOfAllOptions();
  const Reach window = controlsOfTheWindow();
  EXPECT_EQ(reach.checkBoxes, window.checkBoxes);
  // "选择框1" ... "选择框24".
  std::set<std::string> expected;
  for (int n = 1; n <= 24; ++n) expected.insert("选择框" + std::to_string(n));
  EXPECT_EQ(window.checkBoxes, expected);
}

TEST(OperationOptions, OptionNamesAreUniqueWithinAnOperation) {
  for (const OperationDescriptor* entry : operationTable()) {
    std::set<std::string_view> names;
    for (const auto& option : commonCommandOptions()) names.insert(option.name);
    for (const auto& option : entry->options) {
      EXPECT_TRUE(names.insert(option.name).second) << entry->command << " " << option.name;
    }
  }
}

}  // namespace
}  // namespace quorvan
