#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <sstream>

#include "cli/carrier_table_command.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "io/file_messages.h"
#include "ops/operation_table.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/standard_streams.h"

namespace quorvan::cli {
namespace {

constexpr std::string_view kProgram = "quorvan-cli";
constexpr std::string_view kHelpHint = "'quorvan-cli -h' 或 'quorvan-cli 操作 -h' 显示帮助。";
constexpr std::string_view kProgramHelp =
    "对 INPUT（GBK 文本，一行一条记录）执行 Quorvan 文本处理工具的一个操作，或用 then "
    "连起来的几个操作，并像“导出”那样写出结果（每行以 CR LF 结尾）。";
constexpr std::string_view kChainHelp =
    "完整的形式：quorvan-cli [选项] 操作 [操作的选项] [then 操作 [操作的选项]]... [INPUT]\n"
    "几个操作用 then 连起来时，INPUT 只导入一次，每一步处理上一步的结果（如同在窗口中再按一次"
    "“开始处理”），结果只导出一次。第一个操作之前的选项对每一步都有效，写给一步的选项只对这一步"
    "有效；INPUT 写在最后一步之后。--removed 得到最后一个剔除行的步骤剔除的行。一步被拒绝或失败"
    "时，运行就此停止，不写出任何文件，退出状态与单独运行这一步时相同。\n"
    "'quorvan-cli 操作 -h' 列出一个操作的选项。";
constexpr std::string_view kStatusHelp =
    "退出状态：0 操作已执行；1 文件无法读取或写入，或内存不足；2 用法错误或设置被拒绝；"
    "读取结果的管道先关闭时，像被 SIGPIPE 终止一样结束（shell 中为 141），不显示信息。";

// The options that hold for the whole run, whichever step they are given to. -d, the one
// control every operation has, comes from the table of operations.
struct RunOption {
  std::string_view name;
  std::string_view valueName;  // empty: a flag
  std::string_view description;
};
constexpr RunOption kOutputOption{"-o,--output", "FILE", "把结果写到 FILE（- 或不给：标准输出）"};
constexpr RunOption kRemovedOption{
    "--removed", "FILE",
    "把剔除的行写到 FILE（显示上一次被剔除数据）；几个步骤时，是最后一个剔除行的步骤剔除的行"};
constexpr RunOption kQuietOption{"-q,--quiet", "",
                                 "不显示提示信息和进度条（错误和数据未读完的警告照常显示）"};
constexpr RunOption kProgressOption{"--progress", "", "在标准错误上显示进度条"};
constexpr RunOption kNoProgressOption{"--no-progress", "",
                                      "不显示进度条（默认：标准错误是终端时显示）"};
constexpr RunOption kEncodingOption{
    "--encoding", "ENC",
    "输入文件的编码：auto（默认：以 UTF-8 字节顺序标记开头、或是含有多字节字符的有效 UTF-8 "
    "时为 UTF-8，否则为 GBK）、gbk 或 utf-8；结果用同一编码写出"};
constexpr const RunOption* kRunOptions[] = {&kOutputOption, &kRemovedOption,  &kEncodingOption,
                                            &kQuietOption,  &kProgressOption, &kNoProgressOption};

// The word between two steps of a chain.
constexpr std::string_view kThen = "then";

// A usage error: printed with the program's name, exit status 2.
struct UsageError {
  std::string text;
};
// A path the tool cannot name in GBK: exit status 1, as for any file it cannot read or write.
struct PathError {
  std::string text;
};

std::string str(std::string_view view) { return std::string(view); }

// The name CLI11 knows an option by ("--column"; "delimiter" for "-d,--delimiter"; "N").
std::string longName(std::string_view name) {
  auto comma = name.rfind(',');
  return str(comma == std::string_view::npos ? name : name.substr(comma + 1));
}

// The names of the values an option fills, in order ("A B X").
std::vector<std::string> valueNames(const CommandOption& option) {
  std::vector<std::string> names;
  for (const auto& value : option.values) {
    if (!value.box.empty()) names.push_back(str(value.name));
  }
  return names;
}

// Caption runs of spaces leave room for edit boxes in the window. In help each run names the
// value typed there ("第 A 到 B 个字符是 X 删除") when there is one run per value, else "…".
std::string helpCaption(std::string_view caption, const std::vector<std::string>& names) {
  // "列：" labels a box in the window; in help the value's name follows anyway.
  constexpr std::string_view kColon = "：";
  if (caption.ends_with(kColon)) caption.remove_suffix(kColon.size());
  size_t gaps = 0;
  for (size_t i = 0; i < caption.size();) {
    size_t end = std::min(caption.find_first_not_of(' ', i), caption.size());
    gaps += end - i >= 2 ? 1 : 0;
    i = std::max(end, i + 1);
  }
  std::string text;
  size_t gap = 0;
  for (size_t i = 0; i < caption.size();) {
    size_t end = std::min(caption.find_first_not_of(' ', i), caption.size());
    if (end - i >= 2) {
      text += " " + (gaps == names.size() ? names[gap++] : std::string("…"));
      if (end < caption.size()) text += " ";
      i = end;
    } else {
      text += caption[i++];
    }
  }
  return text;
}

std::string describe(const CommandOption& option) {
  std::string text = helpCaption(option.caption, valueNames(option));
  if (!option.choices.empty()) {
    // The words' captions say all that the option's caption says.
    text = "LIST 为逗号分隔的";
    for (const auto& choice : option.choices) {
      text += (&choice == &option.choices.front() ? "：" : "，") + str(choice.word) + " " +
              str(choice.caption);
    }
  }
  for (const auto& value : option.values) {
    if (value.backslashEscapes) text += "（\\t 为制表符，\\\\ 为反斜杠）";
  }
  if (option.repeatable) text += "；可多次给出";
  return text;
}

// The form names of the controls an option sets ("选择框4 编辑框12"; "mobile=选择框12 ..."
// for words): what --set may set instead.
std::string formNames(const CommandOption& option) {
  std::string names;
  auto add = [&names](std::string_view form) {
    if (form.empty()) return;
    names += (names.empty() ? "" : " ") + str(form);
  };
  add(option.checkBox);
  for (const auto& value : option.values) add(value.box);
  for (const auto& choice : option.choices) add(str(choice.word) + "=" + str(choice.checkBox));
  return names;
}

std::string typeName(const CommandOption& option) {
  if (!option.choices.empty()) return "LIST";
  std::string names;
  for (const auto& name : valueNames(option)) names += (names.empty() ? "" : " ") + name;
  return names;
}

// The GBK form of a command-line argument (UTF-8).
Text toGbk(const std::string& utf8, std::string_view what, bool isPath) {
  auto converted = platform::utf8ToGbk(utf8);
  if (converted) return *converted;
  std::string text = str(what) + "：“" + utf8 + "”无法用 GBK（代码页 936）表示";
  if (isPath) throw PathError{text};
  throw UsageError{text};
}

// "\t" a tab, "\\" a backslash; any other backslash stays as it is.
std::string unescapeBackslashes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == '\\')) {
      out += text[++i] == 't' ? '\t' : '\\';
    } else {
      out += text[i];
    }
  }
  return out;
}

// A text option's value as the box takes it.
std::string typedText(const std::string& utf8, const OptionValue& value) {
  return value.backslashEscapes ? unescapeBackslashes(utf8) : utf8;
}

Text convertValue(const std::string& utf8, const OptionValue& value, std::string_view option) {
  const std::string what = str(option);
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal: {
      // Every form the window's box reads (full-width digits, "1e3" in a decimal box), and
      // nothing the box would read as a shorter number.
      const bool real = value.kind == ValueKind::Decimal;
      Text number = toGbk(utf8, what, false);
      if (!isWholeNumberText(number, real, Encoding::Gbk)) {
        throw UsageError{what + "：“" + utf8 + "”不是" + (real ? "数" : "整数")};
      }
      return number;
    }
    case ValueKind::Text:
      // A character beyond GBK is no error here: UTF-8 lines take it (see typedTexts), and
      // GBK lines refuse the job when it runs.
      return platform::utf8ToGbk(typedText(utf8, value)).value_or(Text());
    case ValueKind::Path:
    case ValueKind::Folder:
      return toGbk(utf8, what, true);
  }
  return utf8;
}

// Every control an option can set: form name -> whether it is a check box.
const std::map<std::string, bool, std::less<>>& knownControls() {
  static const std::map<std::string, bool, std::less<>> controls = [] {
    std::map<std::string, bool, std::less<>> found;
    auto addAll = [&found](std::span<const CommandOption> options) {
      for (const auto& option : options) {
        if (!option.checkBox.empty()) found[str(option.checkBox)] = true;
        for (auto box : option.uncheckBoxes) {
          if (!box.empty()) found[str(box)] = true;
        }
        for (const auto& choice : option.choices) found[str(choice.checkBox)] = true;
        for (const auto& value : option.values) {
          if (!value.box.empty()) found[str(value.box)] = false;
        }
      }
    };
    addAll(commonCommandOptions());
    for (const OperationDescriptor* entry : operationTable()) addAll(entry->options);
    return found;
  }();
  return controls;
}

// One operation command of the parser: its kinds (two for "dedupe" and "subtract", told apart
// by their options) and the options of all of them, by name.
struct Command {
  std::string name;
  std::vector<const OperationDescriptor*> entries;
  CLI::App* app = nullptr;
  std::map<std::string, CLI::Option*> options;  // by the name in the table
  CLI::Option* input = nullptr;
  CLI::Option* output = nullptr;
  CLI::Option* removed = nullptr;
  CLI::Option* encoding = nullptr;
  CLI::Option* quiet = nullptr;
  CLI::Option* progress = nullptr;
  CLI::Option* noProgress = nullptr;
  CLI::Option* set = nullptr;
};

CLI::Option* addTableOption(CLI::App& app, const CommandOption& option) {
  const int count = option.valueCount();
  CLI::Option* added;
  if (count == 0) {
    added = app.add_flag(str(option.name));
  } else {
    added = app.add_option(str(option.name));
    added->expected(count)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The names alone: CLI11 would add "x 3" for three values.
    if (!option.positional()) added->option_text(typeName(option));
  }
  added->description(describe(option));
  return added;
}

CLI::Option* addRunOption(CLI::App& app, const RunOption& option) {
  CLI::Option* added =
      option.valueName.empty() ? app.add_flag(str(option.name)) : app.add_option(str(option.name));
  if (!option.valueName.empty()) {
    added->option_text(str(option.valueName))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  return added->description(str(option.description));
}

// The --set help of an operation: the form names of its controls, the only place help shows
// them.
std::string setDescription(const Command& command) {
  std::string text =
      "按表单名 FORMNAME 设置窗口的任一控件（复选框填 1 或 0），后给出的设置优先。"
      "各选项设置的控件：";
  std::set<std::string> seen;
  std::string names;
  auto add = [&](std::span<const CommandOption> options) {
    for (const auto& option : options) {
      const std::string forms = formNames(option);
      if (!seen.insert(str(option.name) + forms).second) continue;
      if (!forms.empty())
        names += (names.empty() ? "" : "；") + longName(option.name) + " " + forms;
    }
  };
  add(commonCommandOptions());
  for (const auto* entry : command.entries) add(entry->options);
  return text + names;
}

void buildCommand(CLI::App& root, Command& command) {
  std::string captions;
  for (const auto* entry : command.entries) {
    if (!captions.empty()) captions += " / ";
    captions += entry->radio.caption;
  }
  CLI::App* app = root.add_subcommand(command.name, captions);
  command.app = app;
  app->fallthrough(false);
  app->group("操作");
  // Left over arguments are said in our words after the parse.
  app->allow_extras();
  std::string footer = "每个选项都是窗口中控件的设置，后给出的设置优先。";
  if (command.entries.size() > 1) {
    footer += "给出 --column 时执行“" + str(command.entries.back()->radio.caption) + "”。";
  }
  for (const auto* entry : command.entries) {
    std::string oneOf;
    for (const auto& option : entry->options) {
      if (option.oneOfRequired) oneOf += (oneOf.empty() ? "" : " 或 ") + longName(option.name);
    }
    if (!oneOf.empty()) footer += "必须给出 " + oneOf + "。";
  }
  app->footer(footer);

  std::set<std::string> seen;
  // Positional arguments first, in the table's order, then INPUT; options after them.
  for (const auto* entry : command.entries) {
    for (const auto& option : entry->options) {
      if (!option.positional() || !seen.insert(str(option.name)).second) continue;
      command.options[str(option.name)] = addTableOption(*app, option);
    }
  }
  command.input = app->add_option("INPUT")->description(
      "要读取的文件，也可以是管道或 <(...)；- 为标准输入。省略时读取标准输入，但它不能是终端");
  for (const auto& option : commonCommandOptions()) {
    command.options[str(option.name)] = addTableOption(*app, option);
  }
  for (const auto* entry : command.entries) {
    for (const auto& option : entry->options) {
      if (option.positional() || !seen.insert(str(option.name)).second) continue;
      command.options[str(option.name)] = addTableOption(*app, option);
    }
  }
  command.output = addRunOption(*app, kOutputOption);
  command.removed = addRunOption(*app, kRemovedOption);
  command.encoding = addRunOption(*app, kEncodingOption);
  command.quiet = addRunOption(*app, kQuietOption);
  command.progress = addRunOption(*app, kProgressOption);
  command.noProgress = addRunOption(*app, kNoProgressOption);
  command.set = app->add_option("--set")
                    ->option_text("FORMNAME=VALUE")
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                    ->description(setDescription(command));
  for (CLI::Option* option : app->get_options()) {
    if (!option->get_positional()) option->group("选项");
  }
}

std::vector<Command> buildCommands(CLI::App& root) {
  std::vector<Command> commands;
  for (const OperationDescriptor* entry : operationTable()) {
    auto same = std::find_if(commands.begin(), commands.end(),
                             [entry](const Command& c) { return c.name == entry->command; });
    if (same == commands.end()) {
      Command command;
      command.name = str(entry->command);
      command.entries = {entry};
      commands.push_back(std::move(command));
    } else {
      same->entries.push_back(entry);
    }
  }
  for (auto& command : commands) buildCommand(root, command);
  return commands;
}

// The kind whose options include every option given: the first in table order.
const OperationDescriptor* chooseEntry(const Command& command) {
  for (const auto* entry : command.entries) {
    auto options = entry->options;
    bool fits = true;
    for (const auto& [name, option] : command.options) {
      if (option->count() == 0) continue;
      bool common = false;
      for (const auto& c : commonCommandOptions()) common = common || c.name == name;
      if (common) continue;
      bool known = std::any_of(options.begin(), options.end(),
                               [&name](const CommandOption& o) { return o.name == name; });
      fits = fits && known;
    }
    if (fits) return entry;
  }
  // Options of different kinds together (the table has no such mix today).
  throw UsageError{command.name + "：这些选项不能一起使用"};
}

const CommandOption* findTableOption(const OperationDescriptor& entry, std::string_view name) {
  for (const auto& option : commonCommandOptions()) {
    if (option.name == name) return &option;
  }
  for (const auto& option : entry.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// `again`: the option was also the one applied just before, so that a repeatable option's
// choices add up instead of starting afresh.
void applyOption(const CommandOption& tableOption, const std::vector<std::string>& values,
                 std::vector<Text>& repeated, bool again, BatchStep& step) {
  auto set = [&step](std::string_view form, Text value) {
    step.settings.emplace_back(str(form), std::move(value));
  };
  const std::string name = longName(tableOption.name);
  if (!(again && tableOption.repeatable)) {
    for (auto box : tableOption.uncheckBoxes) {
      if (!box.empty()) set(box, "0");
    }
  }
  if (!tableOption.checkBox.empty()) set(tableOption.checkBox, "1");
  size_t next = 0;
  for (const auto& value : tableOption.values) {
    if (value.box.empty()) continue;
    const std::string& given = values[next++];
    Text converted = convertValue(given, value, name);
    if (tableOption.repeatable) {
      // Looked for in the UTF-8 form: in GBK the byte of "|" may also be a trail byte.
      if (given.find('|') != std::string::npos) {
        throw UsageError{name + "：文件名不能含有“|”，它用来分隔各个文件"};
      }
      repeated.push_back(converted);
      Text joined;
      for (const auto& part : repeated) joined += (joined.empty() ? "" : "|") + part;
      set(value.box, joined);
    } else {
      set(value.box, std::move(converted));
      if (value.kind == ValueKind::Text)
        step.typedTexts.emplace_back(str(value.box), typedText(given, value));
    }
  }
  if (!tableOption.choices.empty()) {
    std::stringstream words(values[next]);
    std::string word;
    while (std::getline(words, word, ',')) {
      auto choice = std::find_if(tableOption.choices.begin(), tableOption.choices.end(),
                                 [&word](const OptionChoice& c) { return c.word == word; });
      if (choice == tableOption.choices.end()) {
        std::string allowed;
        for (const auto& c : tableOption.choices)
          allowed += (allowed.empty() ? "" : ",") + str(c.word);
        throw UsageError{name + "：“" + word + "”不是 " + allowed + " 之一"};
      }
      set(choice->checkBox, "1");
    }
  }
}

void applySet(const std::string& assignment, BatchStep& step) {
  auto equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError{"--set：“" + assignment + "”不是“表单名=值”的形式"};
  }
  const std::string form = assignment.substr(0, equals);
  const std::string value = assignment.substr(equals + 1);
  auto known = knownControls().find(form);
  if (known == knownControls().end()) {
    throw UsageError{"--set：窗口中没有名为“" + form + "”的控件"};
  }
  if (known->second) {
    if (value != "1" && value != "0") {
      throw UsageError{"--set：" + form + " 是复选框，应填 1 或 0，而不是“" + value + "”"};
    }
    step.settings.emplace_back(form, value);
  } else {
    step.settings.emplace_back(form, toGbk(value, "--set " + form, false));
    std::erase_if(step.typedTexts, [&form](const auto& typed) { return typed.first == form; });
  }
}

// The value in the final settings of a control (GBK), or nothing when none was set.
std::optional<Text> finalSetting(const BatchStep& step, std::string_view form) {
  std::optional<Text> found;
  for (const auto& [name, value] : step.settings) {
    if (name == form) found = value;
  }
  return found;
}

// An operation that marks options "one of them required" would run with nothing chosen
// without them: refused unless one of their check boxes ends up ticked (--set counts too).
void checkOneOfRequired(const Command& command, const OperationDescriptor& entry,
                        const BatchStep& step) {
  std::string names;
  bool chosen = false;
  for (const auto& option : entry.options) {
    if (!option.oneOfRequired) continue;
    names += (names.empty() ? "" : " 或 ") + longName(option.name);
    std::vector<std::string_view> boxes{option.checkBox};
    for (const auto& choice : option.choices) boxes.push_back(choice.checkBox);
    for (auto box : boxes) {
      if (!box.empty()) chosen = chosen || finalSetting(step, box) == Text("1");
    }
  }
  if (!names.empty() && !chosen) throw UsageError{command.name + "：需要 " + names};
}

// A text value given while INPUT was left out, that names an existing file: most likely the
// input, taken as the value because a value before it is missing.
struct SwallowedName {
  std::string value;  // UTF-8, as typed
  std::string what;   // "--range-is 的值 X"
};

// Adds the step the command was given for to `request`. Walks the options in the order they
// were given, so that a later setting wins. `last`: the step that INPUT, -o and --removed go
// with. `swallowed`: the first text value of the run that names an existing file.
void fillStep(const Command& command, bool last, BatchRequest& request,
              std::optional<SwallowedName>& swallowed) {
  const OperationDescriptor& entry = *chooseEntry(command);
  BatchStep& step = request.steps.emplace_back();
  step.operation = &entry;

  for (const auto& argument : command.app->remaining()) {
    if (argument.size() > 1 && argument.front() == '-') {
      throw UsageError{command.name + "：没有选项 " + argument + "；'quorvan-cli " + command.name +
                       " -h' 列出它的选项。"};
    }
  }
  if (!command.app->remaining().empty()) {
    std::string extra;
    for (const auto& argument : command.app->remaining()) extra += " " + argument;
    throw UsageError{"多余的参数：" + extra.substr(1)};
  }
  for (const auto& option : entry.options) {
    if (option.required && command.options.at(str(option.name))->count() == 0) {
      throw UsageError{command.name + "：缺少 " + longName(option.name)};
    }
  }

  std::map<const CLI::Option*, size_t> seen;  // values taken so far, per option
  std::map<const CLI::Option*, std::vector<Text>> repeated;
  const CLI::Option* lastApplied = nullptr;
  for (const CLI::Option* given : command.app->parse_order()) {
    size_t index = seen[given]++;
    const std::vector<std::string>& results = given->results();
    if (given == command.set) {
      applySet(results[index], step);
    } else if (given == command.progress) {
      request.progress = true;
    } else if (given == command.noProgress) {
      request.progress = false;
    } else if (given == command.quiet) {
      request.quiet = true;
    } else if (given == command.input || given == command.output || given == command.removed ||
               given == command.encoding) {
      // Read below: one of each.
    } else {
      for (const auto& [name, option] : command.options) {
        if (option != given) continue;
        const CommandOption* tableOption = findTableOption(entry, name);
        const size_t count = size_t(tableOption->valueCount());
        if (count == 0) {
          applyOption(*tableOption, {}, repeated[given], lastApplied == given, step);
          lastApplied = given;
        } else if ((index + 1) % count == 0) {
          std::vector<std::string> values(results.begin() + long(index + 1 - count),
                                          results.begin() + long(index + 1));
          applyOption(*tableOption, values, repeated[given], lastApplied == given, step);
          lastApplied = given;
          size_t next = 0;
          for (const auto& value : tableOption->values) {
            if (value.box.empty()) continue;
            const std::string& typed = values[next++];
            if (!swallowed && value.kind == ValueKind::Text && !typed.empty() &&
                platform::pathExists(platform::utf8ToGbk(typed).value_or(Text()))) {
              swallowed = SwallowedName{typed, tableOption->positional()
                                                   ? str(value.name)
                                                   : longName(name) + " 的值 " + str(value.name)};
            }
          }
        }
      }
    }
  }
  for (const auto& [name, option] : command.options) {
    const CommandOption* tableOption = findTableOption(entry, name);
    const size_t count = tableOption ? size_t(tableOption->valueCount()) : 0;
    if (count > 1 && option->results().size() % count != 0) {
      throw UsageError{longName(name) + "：需要 " + std::to_string(count) + " 个值（" +
                       typeName(*tableOption) + "）"};
    }
  }
  checkOneOfRequired(command, entry, step);

  if (entry.writesItsOwnFiles && !last) {
    throw UsageError{command.name + "：各部分写入文件，之后没有结果可处理，只能是最后一步"};
  }
  if (!last) {
    // One file is read and one result written for the whole chain.
    if (command.input->count() > 0) {
      throw UsageError{command.name + "：“" + command.input->results().back() +
                       "”：输入文件写在最后一步的后面"};
    }
    for (const CLI::Option* option : {command.output, command.removed, command.encoding}) {
      if (option->count() > 0) {
        throw UsageError{command.name + "：" + option->get_name() +
                         " 写在第一个操作之前或最后一步中"};
      }
    }
    return;
  }
  // INPUT left out: standard input is read, unless that is surely not what was meant.
  if (command.input->count() == 0) {
    if (swallowed) {
      throw UsageError{"没有给出输入文件，而“" + swallowed->value + "”是已有的文件，却被当作 " +
                       swallowed->what + "。请先给出全部的值，再给出输入文件；读取标准输入请写 -"};
    }
    if (platform::isTerminal(platform::StandardStream::Input)) {
      throw UsageError{"没有给出输入文件，而标准输入是终端。请给出输入文件；从终端读取请写 -"};
    }
  }

  auto path = [](const CLI::Option* option, std::string_view what) -> std::optional<Text> {
    if (option->count() == 0) return std::nullopt;
    return toGbk(option->results().back(), what, true);
  };
  if (command.input->count() > 0 && command.input->results().back() != "-") {
    request.input = path(command.input, "INPUT");
  }
  if (command.output->count() > 0 && command.output->results().back() != "-") {
    request.output = path(command.output, "--output");
  }
  if (command.removed->count() > 0) {
    if (command.removed->results().back() != "-") {
      request.removed = path(command.removed, "--removed");
    } else if (request.output || entry.writesItsOwnFiles) {
      request.removedToStandardOutput = true;
    } else {
      throw UsageError{
          "--removed -：标准输出用于结果；请用 -o 把结果写到文件，或给 --removed 一个文件"};
    }
  }
  if (command.encoding->count() > 0) {
    const std::string& word = command.encoding->results().back();
    if (word == "auto") {
      request.encoding = EncodingChoice::Auto;
    } else if (word == "gbk" || word == "GBK") {
      request.encoding = EncodingChoice::Gbk;
    } else if (word == "utf-8" || word == "UTF-8" || word == "utf8") {
      request.encoding = EncodingChoice::Utf8;
    } else {
      throw UsageError{"--encoding：“" + word + "”不是 auto、gbk 或 utf-8"};
    }
  }
  if (entry.writesItsOwnFiles && command.output->count() > 0) {
    throw UsageError{"split：各部分写入 DIR，不使用 -o"};
  }
}

// CLI11's own errors, said in the tool's language.
std::string parseErrorText(const CLI::ParseError& error, const std::vector<Command>& commands) {
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return "缺少操作。" + str(kHelpHint);
  // CLI11 starts the text of a wrong count with the option's name.
  const std::string what = error.what();
  const std::string name = what.substr(0, what.find(':'));
  for (const auto& command : commands) {
    if (!command.app->parsed() || name.empty() || name.front() != '-') continue;
    const CLI::Option* option = command.app->get_option_no_throw(name);
    if (!option) continue;
    if (option->get_type_size() == 0) return name + "：不带值";
    std::string values = std::to_string(option->get_expected_min()) + " 个值";
    if (!option->get_option_text().empty()) values += "（" + option->get_option_text() + "）";
    return name + "：需要 " + values;
  }
  return "无法理解这些参数。" + str(kHelpHint);
}

// The parser of one step: the operations as subcommands of the program, with their help.
void buildRoot(CLI::App& root, std::vector<Command>& commands) {
  // Help in the window's language; the names of options and values stay as they are typed.
  auto formatter = root.get_formatter();
  formatter->label("Usage", "用法");
  formatter->label("OPTIONS", "选项");
  formatter->label("SUBCOMMAND", "操作");
  formatter->label("Positionals", "参数");
  root.set_help_flag("-h,--help", "显示帮助并退出")->group("选项");
  root.add_flag("--version")->description("显示名称和版本并退出")->group("选项");
  // Shown for the help: before the first operation they are taken apart from the steps.
  for (const auto& option : commonCommandOptions()) {
    addTableOption(root, option)->group("选项（对每一步都有效）");
  }
  for (const RunOption* option : kRunOptions) {
    addRunOption(root, *option)->group("选项（对每一步都有效）");
  }
  root.require_subcommand(1, 1);
  root.footer(str(kChainHelp) + "\n" + str(kStatusHelp));
  commands = buildCommands(root);
}

bool isOperationName(std::string_view word) { return findOperationByCommand(word) != nullptr; }

bool isHelpFlag(std::string_view word) { return word == "-h" || word == "--help"; }

// Takes the option at args[at] if it is one that holds for every step (-d, -o, ...), and
// advances `at` past it and its values. Its spelling for a step's parser goes to `everyStep`
// (the controls of every step) or `lastStep` (what the run reads and writes).
bool takeRunWideOption(const std::vector<std::string>& args, size_t& at,
                       std::vector<std::string>& everyStep, std::vector<std::string>& lastStep) {
  const std::string& word = args[at];
  auto take = [&](std::string_view names, int count, std::vector<std::string>& into) {
    for (std::string_view name : CLI::detail::split(str(names), ',')) {
      const std::string last = longName(names);
      if (word == name) {
        if (at + size_t(count) >= args.size()) {
          throw UsageError{str(name) + "：需要 " + std::to_string(count) + " 个值"};
        }
        into.push_back(last);
        for (int i = 1; i <= count; ++i) into.push_back(args[at + size_t(i)]);
        at += size_t(count) + 1;
        return true;
      }
      // "--output=FILE", "-d,": the value joined to the name.
      const bool joined = count == 1 && word.size() > name.size() && word.starts_with(name) &&
                          (name.starts_with("--") ? word[name.size()] == '=' : name.size() == 2);
      if (joined) {
        into.push_back(last + "=" + word.substr(name.size() + (name.starts_with("--") ? 1 : 0)));
        ++at;
        return true;
      }
    }
    return false;
  };
  for (const auto& option : commonCommandOptions()) {
    if (take(option.name, option.valueCount(), everyStep)) return true;
  }
  for (const RunOption* option : kRunOptions) {
    if (take(option->name, option->valueName.empty() ? 0 : 1, lastStep)) return true;
  }
  return false;
}

// Parses one step (or, with no operation, the program's own help) into `request`. Returns -1
// when the run is to go on, else the exit status.
int parseStep(const std::vector<std::string>& args, bool last, Console& console,
              BatchRequest& request, std::optional<SwallowedName>& swallowed) {
  CLI::App root{str(kProgramHelp), str(kProgram)};
  std::vector<Command> commands;
  buildRoot(root, commands);
  std::vector<const char*> argv{kProgram.data()};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    root.parse(int(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& help) {
    return root.exit(help) == 0 ? kExitRan : kExitRefused;
  } catch (const CLI::CallForAllHelp& help) {
    return root.exit(help) == 0 ? kExitRan : kExitRefused;
  } catch (const CLI::ParseError& error) {
    console.error(parseErrorText(error, commands));
    return kExitRefused;
  }
  for (const auto& command : commands) {
    if (command.app->parsed()) fillStep(command, last, request, swallowed);
  }
  return -1;
}

int parseArguments(const std::vector<std::string>& args, Console& console, BatchRequest& request) {
  // The options before the first operation, for every step.
  std::vector<std::string> everyStep, lastStep;
  size_t at = 0;
  while (at < args.size() && takeRunWideOption(args, at, everyStep, lastStep)) {
  }
  std::optional<SwallowedName> swallowed;
  if (at == args.size() || isHelpFlag(args[at])) {
    const std::vector<std::string> rest(args.begin() + long(at), args.end());
    return parseStep(rest, true, console, request, swallowed);
  }
  const std::string& first = args[at];
  if (first.size() > 1 && first[0] == '-') {
    std::string runWide;
    for (const auto& option : commonCommandOptions()) runWide += " " + longName(option.name);
    for (const RunOption* option : kRunOptions) runWide += " " + longName(option->name);
    throw UsageError{"“" + first + "”：先写操作，再写它的选项（如 quorvan-cli sort -q）；" +
                     "操作之前只能写对每一步都有效的选项：" + runWide.substr(1) +
                     "。'quorvan-cli -h' 列出全部操作。"};
  }
  if (!isOperationName(first)) {
    throw UsageError{"“" + first + "”不是操作；'quorvan-cli -h' 列出全部操作。"};
  }

  // "then" before an operation's name ends a step; anywhere else it is a value like any other.
  std::vector<std::vector<std::string>> steps{{}};
  for (size_t i = at; i < args.size(); ++i) {
    if (args[i] == kThen && i > at && i + 1 < args.size() && isOperationName(args[i + 1])) {
      steps.emplace_back();
      continue;
    }
    // "then" with no operation after it: the next step was left out.
    if (args[i] == kThen && i > at && (i + 1 == args.size() || args[i + 1].starts_with("-"))) {
      throw UsageError{str(kThen) + " 之后缺少操作。" + str(kHelpHint)};
    }
    steps.back().push_back(args[i]);
  }
  for (size_t n = 0; n < steps.size(); ++n) {
    const bool last = n + 1 == steps.size();
    // The operation, the options for every step, then the step's own: a later setting wins.
    std::vector<std::string> step{steps[n].front()};
    step.insert(step.end(), everyStep.begin(), everyStep.end());
    if (last) step.insert(step.end(), lastStep.begin(), lastStep.end());
    step.insert(step.end(), steps[n].begin() + 1, steps[n].end());
    if (const int status = parseStep(step, last, console, request, swallowed); status >= 0)
      return status;
  }
  return -1;
}

}  // namespace

namespace {

// The argument as the help shows it; `table` is its declaration in the table of operations,
// when it has one.
HelpArgument helpArgument(const CLI::Option& option, const CommandOption* table,
                          ArgumentKind kind) {
  HelpArgument argument;
  argument.positional = option.get_positional();
  if (argument.positional) {
    argument.names = {option.get_name()};
  } else {
    for (const auto& name : option.get_snames()) argument.names.push_back("-" + name);
    for (const auto& name : option.get_lnames()) argument.names.push_back("--" + name);
  }
  argument.valueText = option.get_option_text();
  argument.description = option.get_description();
  argument.kind = option.get_expected_max() == 0 ? ArgumentKind::Flag : kind;
  if (table) {
    for (const auto& value : table->values) {
      if (value.box.empty()) continue;
      if (value.kind == ValueKind::Path) argument.kind = ArgumentKind::File;
      if (value.kind == ValueKind::Folder) argument.kind = ArgumentKind::Folder;
    }
    for (const auto& choice : table->choices) argument.words.push_back(str(choice.word));
    if (!table->choices.empty()) argument.kind = ArgumentKind::Words;
  }
  return argument;
}

}  // namespace

HelpModel helpModel() {
  CLI::App root{str(kProgramHelp), str(kProgram)};
  std::vector<Command> commands;
  buildRoot(root, commands);
  HelpModel model;
  model.description = str(kProgramHelp);
  model.chain = str(kChainHelp);
  model.status = str(kStatusHelp);
  for (const CLI::Option* option : root.get_options()) {
    const bool file = option->check_lname("output") || option->check_lname("removed");
    model.options.push_back(
        helpArgument(*option, nullptr, file ? ArgumentKind::File : ArgumentKind::Value));
  }
  for (const Command& command : commands) {
    HelpCommand& help = model.commands.emplace_back();
    help.name = command.name;
    help.caption = command.app->get_description();
    help.footer = command.app->get_footer();
    for (const CLI::Option* option : command.app->get_options()) {
      const CommandOption* table = nullptr;
      for (const auto& [name, added] : command.options) {
        if (added != option) continue;
        for (const auto* entry : command.entries)
          table = table ? table : findTableOption(*entry, name);
      }
      const bool file =
          option == command.input || option == command.output || option == command.removed;
      help.arguments.push_back(
          helpArgument(*option, table, file ? ArgumentKind::File : ArgumentKind::Value));
    }
    // Positional arguments first, as the usage line names them.
    std::stable_partition(help.arguments.begin(), help.arguments.end(),
                          [](const HelpArgument& a) { return a.positional; });
  }
  return model;
}

int parseCommandLine(int argc, const char* const* argv, Console& console, BatchRequest& request) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    console.output(str(kProgram) + "（Quorvan文本处理工具）" + QUORVAN_VERSION);
    return kExitRan;
  }
  if (const auto status = printCarrierTableIfAsked(args, console)) return *status;
  try {
    return parseArguments(args, console, request);
  } catch (const UsageError& error) {
    console.error(error.text);
    return kExitRefused;
  } catch (const PathError& error) {
    console.error(error.text);
    return kExitFileError;
  }
}

}  // namespace quorvan::cli
