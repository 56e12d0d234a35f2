#include "cli/step_parser.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <sstream>

#include "cli/command_line.h"
#include "cli/help.h"
#include "cli/memory_size.h"
#include "cli/option_model.h"
#include "core/control_values.h"
#include "core/file_list.h"
#include "ops/operation_table.h"
#include "platform/available_memory.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/standard_streams.h"

namespace quorvan::cli {
namespace {

// The word between two steps of a chain.
constexpr std::string_view kThen = "then";

// `again`: the option was also the one applied just before, so that a repeatable option's
// choices add up instead of starting afresh.
void applyOption(const CommandOption& tableOption, const std::vector<std::string>& values,
                 std::vector<Text>& repeated, bool again, BatchStep& step) {
  const std::string name = longName(tableOption.name);
  GivenOption given;
  size_t next = 0;
  for (const auto& value : tableOption.values) {
    if (!value.used()) continue;
    const std::string& typed = values[next++];
    Text converted = convertValue(typed, value, name);
    if (tableOption.repeatable) {
      repeated.push_back(converted);
      given.values.push_back(fileListText(repeated));
      given.typed.emplace_back();
    } else {
      given.values.push_back(std::move(converted));
      given.typed.push_back(value.kind == ValueKind::Text
                                ? std::optional<std::string>(typedText(typed, value))
                                : std::nullopt);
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
      given.choices.push_back(size_t(choice - tableOption.choices.begin()));
    }
  }
  step.controls.apply(tableOption, given, again);
}

// Every table of options a control may come from: what --set may set.
std::vector<std::span<const CommandOption>> optionTables() {
  std::vector<std::span<const CommandOption>> tables{commonCommandOptions()};
  for (const OperationDescriptor* entry : operationTable()) tables.push_back(entry->options);
  return tables;
}

// --set names the control itself: it is set as given, and the settings reader reads it.
void applySet(const std::string& assignment, BatchStep& step) {
  auto equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError{"--set：“" + assignment + "”不是“表单名=值”的形式"};
  }
  const std::string control = assignment.substr(0, equals);
  const std::string value = assignment.substr(equals + 1);
  switch (controlForSet(optionTables(), control)) {
    case ControlKindForSet::Unknown:
      throw UsageError{"--set：窗口中没有名为“" + control + "”的控件"};
    case ControlKindForSet::CheckBox:
      if (value != "1" && value != "0") {
        throw UsageError{"--set：" + control + " 是复选框，应填 1 或 0，而不是“" + value + "”"};
      }
      step.controls.set(control, value);
      break;
    case ControlKindForSet::EditBox:
      step.controls.set(control, toGbk(value, "--set " + control));
      break;
  }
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
    chosen = chosen || step.controls.ticksAny(option);
  }
  if (!names.empty() && !chosen) throw UsageError{command.name + "：需要 " + names};
}

// A text value given while INPUT was left out, that names an existing file: most likely the
// input, taken as the value because a value before it is missing.
struct SwallowedName {
  std::string value;  // UTF-8, as typed
  std::string what;   // "--range-is 的值 X"
};

// The arguments CLI11 left over: an option the operation does not have, or one too many.
void refuseLeftOverArguments(const Command& command) {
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
}

void requireOptions(const Command& command, const OperationDescriptor& entry) {
  for (const auto& option : entry.options) {
    if (option.required && command.options.at(str(option.name))->count() == 0) {
      throw UsageError{command.name + "：缺少 " + longName(option.name)};
    }
  }
}

// The operation's options in the order they were given, so that a later setting wins; the
// run-wide flags (-q, --progress) go to `request`.
void applyOptionsInOrder(const Command& command, const OperationDescriptor& entry,
                         BatchRequest& request, BatchStep& step,
                         std::optional<SwallowedName>& swallowed) {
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
               given == command.encoding || given == command.memory || given == command.temporary) {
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
            if (!value.used()) continue;
            const std::string& typed = values[next++];
            if (!swallowed && value.kind == ValueKind::Text && !typed.empty() &&
                platform::pathExists(typed)) {
              swallowed = SwallowedName{typed, tableOption->positional()
                                                   ? str(value.name)
                                                   : longName(name) + " 的值 " + str(value.name)};
            }
          }
        }
      }
    }
  }
}

void checkValueCounts(const Command& command, const OperationDescriptor& entry) {
  for (const auto& [name, option] : command.options) {
    const CommandOption* tableOption = findTableOption(entry, name);
    const size_t count = tableOption ? size_t(tableOption->valueCount()) : 0;
    if (count > 1 && option->results().size() % count != 0) {
      throw UsageError{longName(name) + "：需要 " + std::to_string(count) + " 个值（" +
                       typeName(*tableOption) + "）"};
    }
  }
}

// A step before the last: its result goes on to the next step, so it writes no file and reads
// none of its own.
void checkStepBeforeTheLast(const Command& command, const OperationDescriptor& entry) {
  if (entry.writesItsOwnFiles) {
    throw UsageError{command.name + "：各部分写入文件，之后没有结果可处理，只能是最后一步"};
  }
  // One file is read and one result written for the whole chain.
  if (command.input->count() > 0) {
    throw UsageError{command.name + "：“" + command.input->results().back() +
                     "”：输入文件写在最后一步的后面"};
  }
  for (const CLI::Option* option :
       {command.output, command.removed, command.encoding, command.memory, command.temporary}) {
    if (option->count() > 0) {
      throw UsageError{command.name + "：" + option->get_name() +
                       " 写在第一个操作之前或最后一步中"};
    }
  }
}

// INPUT left out: standard input is read, unless that is surely not what was meant.
void checkStandardInputIsMeant(const Command& command,
                               const std::optional<SwallowedName>& swallowed) {
  if (command.input->count() == 0) {
    if (swallowed) {
      throw UsageError{"没有给出输入文件，而“" + swallowed->value + "”是已有的文件，却被当作 " +
                       swallowed->what + "。请先给出全部的值，再给出输入文件；读取标准输入请写 -"};
    }
    if (platform::isTerminal(platform::StandardStream::Input)) {
      throw UsageError{"没有给出输入文件，而标准输入是终端。请给出输入文件；从终端读取请写 -"};
    }
  }
}

// What the last step's INPUT, -o, --removed and --encoding say for the whole run.
void takeRunFiles(const Command& command, const OperationDescriptor& entry, BatchRequest& request) {
  // File names are the system's bytes, taken as given.
  auto path = [](const CLI::Option* option) -> std::optional<Text> {
    if (option->count() == 0) return std::nullopt;
    return option->results().back();
  };
  if (command.input->count() > 0 && command.input->results().back() != "-") {
    request.input = path(command.input);
  }
  if (command.output->count() > 0 && command.output->results().back() != "-") {
    request.output = path(command.output);
  }
  if (command.removed->count() > 0) {
    if (command.removed->results().back() != "-") {
      request.removed = path(command.removed);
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
  if (command.memory->count() > 0) {
    const std::string& size = command.memory->results().back();
    request.memory = parseMemorySize(size, platform::usableMemoryTotal());
    if (!request.memory) {
      throw UsageError{"--memory：“" + size + "”不是大小（字节数，可带 K、M、G 后缀，或 N%）"};
    }
  }
  if (command.temporary->count() > 0) {
    request.temporaryFolder = path(command.temporary);
  }
  if (entry.writesItsOwnFiles && command.output->count() > 0) {
    throw UsageError{"split：各部分写入 DIR，不使用 -o"};
  }
}

// Adds the step the command was given for to `request`. `last`: the step that INPUT, -o and
// --removed go with. `swallowed`: the first text value of the run that names an existing file.
void fillStep(const Command& command, bool last, BatchRequest& request,
              std::optional<SwallowedName>& swallowed) {
  const OperationDescriptor& entry = *chooseEntry(command);
  BatchStep& step = request.steps.emplace_back();
  step.operation = &entry;
  refuseLeftOverArguments(command);
  requireOptions(command, entry);
  applyOptionsInOrder(command, entry, request, step, swallowed);
  checkValueCounts(command, entry);
  checkOneOfRequired(command, entry, step);
  if (!last) return checkStepBeforeTheLast(command, entry);
  checkStandardInputIsMeant(command, swallowed);
  takeRunFiles(command, entry, request);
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

}  // namespace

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

}  // namespace quorvan::cli
