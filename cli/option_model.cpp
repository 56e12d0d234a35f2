/*
 * Builds one step's CLI11 parser from the operation table and converts typed values into their
 * controls' settings. Operations that share a command name become one Command. Its subcommand
 * registers positionals, INPUT, common options, the entries' options and the run options in that
 * order, and stores each CLI11 handle so it can be read after the parse. Once parsed, chooseEntry
 * picks which grouped entry the given options fit, and findTableOption maps a handle's name back
 * to its table option.
 */
#include "cli/option_model.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <set>

#include "cli/help.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/operation_table.h"
#include "platform/gbk.h"

namespace quorvan::cli {

std::string str(std::string_view view) { return std::string(view); }

// Takes what follows the last comma: "-d,--delimiter" gives "--delimiter", and a name without a
// comma comes back whole.
std::string longName(std::string_view name) {
  auto comma = name.rfind(',');
  return str(comma == std::string_view::npos ? name : name.substr(comma + 1));
}

// Unused values are skipped here, as they are in the step parser, so names and typed values line
// up.
std::vector<std::string> valueNames(const CommandOption& option) {
  std::vector<std::string> names;
  for (const auto& value : option.values) {
    if (value.used()) names.push_back(str(value.name));
  }
  return names;
}

std::string typeName(const CommandOption& option) {
  // A choice option shows LIST whatever its values are called; otherwise the used names are joined
  // with spaces, e.g. "A B X".
  if (!option.choices.empty()) return "LIST";
  std::string names;
  for (const auto& name : valueNames(option)) names += (names.empty() ? "" : " ") + name;
  return names;
}

// The GBK form of a command-line argument (UTF-8).
Text toGbk(const std::string& utf8, std::string_view what) {
  auto converted = platform::utf8ToGbk(utf8);
  if (converted) return *converted;
  throw UsageError{str(what) + "：“" + utf8 + "”无法用 GBK（代码页 936）表示"};
}

// "\t" a tab, "\\" a backslash; any other backslash stays as it is.
std::string unescapeBackslashes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by t or by a second backslash forms a pair; one at the end, or
    // before any other character, is copied, so a\nb keeps its backslash.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == '\\')) {
      out += text[++i] == 't' ? '\t' : '\\';
    } else {
      out += text[i];
    }
  }
  return out;
}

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
      // The check runs on the GBK bytes the box would read, and those bytes are returned as typed:
      // full-width digits are not turned into ASCII.
      Text number = toGbk(utf8, what);
      if (!isWholeNumberText(number, real, Encoding::Gbk)) {
        throw UsageError{what + "：“" + utf8 + "”不是" + (real ? "数" : "整数")};
      }
      return number;
    }
    case ValueKind::Text:
      // A character beyond GBK is no error here: UTF-8 lines take it (GivenOption::typed), and
      // GBK lines refuse the job when it runs.
      return platform::utf8ToGbk(typedText(utf8, value)).value_or(Text());
    case ValueKind::Path:
    case ValueKind::Folder:
      // A file name is the system's bytes, taken as given.
      return utf8;
  }
  return utf8;
}

namespace {

CLI::Option* addTableOption(CLI::App& app, const CommandOption& option) {
  // No values makes a flag; otherwise each occurrence takes exactly valueCount values, and TakeAll
  // keeps all occurrences end to end, which the step parser slices back by count.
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

void buildCommand(CLI::App& root, Command& command) {
  std::string captions;
  for (const auto* entry : command.entries) {
    if (!captions.empty()) captions += " / ";
    captions += entry->radio.caption;
  }
  CLI::App* app = root.add_subcommand(command.name, captions);
  // Stored so the step parser can later ask whether this subcommand was parsed and what it left
  // over.
  command.app = app;
  // An option the subcommand lacks is not handed up to the root parser, so it stays with this
  // step.
  app->fallthrough(false);
  app->group("操作");
  // Left over arguments are said in our words after the parse.
  app->allow_extras();
  std::string footer = "每个选项都是窗口中控件的设置，后给出的设置优先。";
  // Only a command with several entries says which one --column selects: the last entry.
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

  // Shared by both passes below, so a name listed by several entries is registered once, and a
  // positional taken in the first pass is skipped in the second.
  std::set<std::string> seen;
  // Positional arguments first, in the table's order, then INPUT; options after them.
  for (const auto* entry : command.entries) {
    for (const auto& option : entry->options) {
      if (!option.positional() || !seen.insert(str(option.name)).second) continue;
      command.options[str(option.name)] = addTableOption(*app, option);
    }
  }
  // Added after the table's positionals, so CLI11 fills those first and INPUT takes the next
  // positional word.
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
  command.memory = addRunOption(*app, kMemoryOption);
  command.temporary = addRunOption(*app, kTemporaryOption);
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
  // Entries that share a command name merge into one Command in table order; the first of them
  // fixes the command's place.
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

}  // namespace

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
  // Exactly one operation per parse: each step of a chain is parsed on its own.
  root.require_subcommand(1, 1);
  root.footer(str(kChainHelp) + "\n" + str(kStatusHelp));
  commands = buildCommands(root);
}

// Returns the first entry, in table order, whose own options include every table option given;
// common options are skipped, and when none are given the first entry wins.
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

// Common options are searched first, so a name found in both resolves to the common one; returns
// nullptr when neither has it.
const CommandOption* findTableOption(const OperationDescriptor& entry, std::string_view name) {
  for (const auto& option : commonCommandOptions()) {
    if (option.name == name) return &option;
  }
  for (const auto& option : entry.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace quorvan::cli
