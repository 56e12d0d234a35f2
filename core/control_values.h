#pragma once
// ControlValues: a settings panel's controls as the batch tool sets them for one step, by the
// form names the operation's table declares. An option ticks, unticks and fills the controls it
// stands for; --set FORMNAME=VALUE sets one control by its name. The operation's settings reader
// then reads them as it reads the window's panel: options and --set become a settings struct in
// that one place, for every path of the batch tool.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_option.h"
#include "core/encoding.h"
#include "core/text.h"

namespace quorvan {

// One option as given on the command line, its values already as its boxes take them.
struct GivenOption {
  // One per edit box of the option, in order (GBK; a path as the system's bytes given; the
  // repeatable option's names so far, each ended by a NUL byte: fileListText).
  std::vector<Text> values;
  // For a text box, the value as typed (UTF-8), which reaches UTF-8 lines whole; empty for other
  // boxes and for a repeatable option.
  std::vector<std::optional<std::string>> typed;
  // The words chosen, as indices into the option's choices.
  std::vector<size_t> choices;
};

// Whether --set may set a control, and how.
enum class ControlKindForSet { Unknown, CheckBox, EditBox };

class ControlValues {
 public:
  // An edit box's text, or a check box's state as "1" or "0" (GBK).
  void set(std::string_view control, Text value);
  // A data box's text as typed (UTF-8): in GBK when it converts (else the box reads empty), and
  // whole for UTF-8 lines.
  void setTyped(std::string_view control, std::string utf8);

  // `option` given, with its values; `again`: it was also the option applied just before, so
  // that a repeatable option's choices add up instead of starting afresh.
  void apply(const CommandOption& option, const GivenOption& given, bool again);
  // Whether one of the check boxes `option` ticks (itself or by a word) is ticked.
  bool ticksAny(const CommandOption& option) const;

  Text text(std::string_view control) const;
  std::optional<Text> textIn(std::string_view control, Encoding encoding) const;
  bool checked(std::string_view control) const { return text(control) == "1"; }

 private:
  std::map<std::string, Text, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> typed_;
};

// What --set may set among the controls `options` stand for, and for what kind of value.
ControlKindForSet controlForSet(std::span<const std::span<const CommandOption>> options,
                                std::string_view control);

// The files and folders an operation's options name in `values`: each value of a Path or Folder
// box that is not empty, a repeatable option's list whole ("a|b").
struct NamedPath {
  Text text;
  ValueKind kind;
  bool list;  // several names joined with "|"
};
std::vector<NamedPath> namedPaths(std::span<const CommandOption> options,
                                  const ControlValues& values);

// The form names of the controls an option sets ("选择框4 编辑框12"; "mobile=选择框12 ..." for
// words): what --set may set instead.
std::string controlNames(const CommandOption& option);

}  // namespace quorvan
