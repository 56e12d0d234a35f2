/*
 * Builds the help text from the same command tree the parser uses. helpCaption turns a window
 * caption into a help phrase, and describe adds the choice words, escape notes and repetition to
 * it. setDescription lists the controls each option sets. helpModel builds the CLI11 app through
 * buildRoot and turns each option into a HelpArgument. It links a command's option back to its
 * declaration in the operation table to pick the argument's kind.
 */
#include "cli/help.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <set>

#include "core/control_values.h"
#include "ops/operation_table.h"

namespace quorvan::cli {
namespace {

// Caption runs of spaces leave room for edit boxes in the window. In help each run names the
// value typed there ("第 A 到 B 个字符是 X 删除") when there is one run per value, else "…".
std::string helpCaption(std::string_view caption, const std::vector<std::string>& names) {
  // "列：" labels a box in the window; in help the value's name follows anyway.
  constexpr std::string_view kColon = "：";
  // Drops a trailing full-width colon only; a colon inside the caption stays.
  if (caption.ends_with(kColon)) caption.remove_suffix(kColon.size());
  // The first pass counts runs of two or more spaces, to decide whether every run can take a value
  // name. Single spaces stay as text.
  size_t gaps = 0;
  for (size_t i = 0; i < caption.size();) {
    // find_first_not_of gives npos when only spaces remain, and min clamps that to the caption's
    // end.
    size_t end = std::min(caption.find_first_not_of(' ', i), caption.size());
    gaps += end - i >= 2 ? 1 : 0;
    // When the byte is not a space, end equals i and the step of one byte moves on, byte by byte
    // through multibyte characters.
    i = std::max(end, i + 1);
  }
  std::string text;
  size_t gap = 0;
  for (size_t i = 0; i < caption.size();) {
    size_t end = std::min(caption.find_first_not_of(' ', i), caption.size());
    if (end - i >= 2) {
      // With names {N}, "第  列" has one run and one name, so it becomes "第 N 列". When the counts
      // differ, every run becomes "…" and names is never indexed.
      text += " " + (gaps == names.size() ? names[gap++] : std::string("…"));
      // A run at the caption's end gets no trailing space.
      if (end < caption.size()) text += " ";
      i = end;
    } else {
      text += caption[i++];
    }
  }
  return text;
}

}  // namespace

std::string describe(const CommandOption& option) {
  std::string text = helpCaption(option.caption, valueNames(option));
  // An option with choices drops the caption-based text entirely.
  if (!option.choices.empty()) {
    // The words' captions say all that the option's caption says.
    text = "LIST 为逗号分隔的";
    for (const auto& choice : option.choices) {
      // The first choice follows a full-width colon, and each later one a full-width comma.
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

std::string setDescription(const Command& command) {
  std::string text =
      "按表单名 FORMNAME 设置窗口的任一控件（复选框填 1 或 0），后给出的设置优先。"
      "各选项设置的控件：";
  std::set<std::string> seen;
  std::string names;
  auto add = [&](std::span<const CommandOption> options) {
    for (const auto& option : options) {
      const std::string forms = controlNames(option);
      // The key is the option's name plus its control names, so an option shared by the common
      // options and several entries is listed once. Options that set no control are marked seen
      // but not listed.
      if (!seen.insert(str(option.name) + forms).second) continue;
      if (!forms.empty())
        names += (names.empty() ? "" : "；") + longName(option.name) + " " + forms;
    }
  };
  add(commonCommandOptions());
  for (const auto* entry : command.entries) add(entry->options);
  return text + names;
}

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
  // An option that takes no value is a Flag whatever kind the caller passed.
  argument.kind = option.get_expected_max() == 0 ? ArgumentKind::Flag : kind;
  if (table) {
    for (const auto& value : table->values) {
      if (!value.used()) continue;
      // Table values override the caller's kind; if both a path and a folder value are used, the
      // later one wins. Choices override both, to Words.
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
    // Root options have no table declarations, so their kind comes from their long names alone.
    const bool file = option->check_lname("output") || option->check_lname("removed");
    const bool folder = option->check_lname("temporary-directory");
    model.options.push_back(helpArgument(*option, nullptr,
                                         folder ? ArgumentKind::Folder
                                         : file ? ArgumentKind::File
                                                : ArgumentKind::Value));
  }
  for (const Command& command : commands) {
    HelpCommand& help = model.commands.emplace_back();
    help.name = command.name;
    help.caption = command.app->get_description();
    help.footer = command.app->get_footer();
    for (const CLI::Option* option : command.app->get_options()) {
      const CommandOption* table = nullptr;
      for (const auto& [name, added] : command.options) {
        // Options are matched by pointer to find their name, and the first entry that declares
        // that name supplies the table entry.
        if (added != option) continue;
        for (const auto* entry : command.entries)
          table = table ? table : findTableOption(*entry, name);
      }
      const bool file =
          option == command.input || option == command.output || option == command.removed;
      help.arguments.push_back(helpArgument(*option, table,
                                            option == command.temporary ? ArgumentKind::Folder
                                            : file                      ? ArgumentKind::File
                                                                        : ArgumentKind::Value));
    }
    // Positional arguments first, as the usage line names them.
    std::stable_partition(help.arguments.begin(), help.arguments.end(),
                          [](const HelpArgument& a) { return a.positional; });
  }
  return model;
}

}  // namespace quorvan::cli
