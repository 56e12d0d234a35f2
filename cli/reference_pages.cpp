/*
 * Writes the help model out as a roff manual page and a bash completion script. Both walk the same
 * model: first the options for every step, then each command's arguments. Every piece of help text
 * placed in the page goes through roff(), and every word list embedded in the script goes through
 * quoted(). The script finds the operation of the step being typed, then completes according to
 * the kind of the word before the cursor.
 */
#include "cli/reference_pages.h"

#include <algorithm>
#include <iterator>

namespace quorvan::cli {
namespace {

// Text as roff shows it: backslashes and hyphens escaped, no line that roff would take for a
// request, and a break point after each character beyond ASCII: Chinese text has no spaces,
// and roff breaks lines only at spaces.
std::string roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // \& is a zero-width escape that stops a leading dot or apostrophe from starting a request.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // Set after the check, so only the character right after a newline counts as a line start.
    lineStart = c == '\n';
    if (c >= 0x80) {
      // Copies a whole UTF-8 sequence, the lead byte and its 10xxxxxx continuation bytes, so no
      // break point lands inside a character.
      size_t end = i + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      out.append(text.substr(i, end - i));
      // Closing punctuation stays on the line of the character before it.
      constexpr std::string_view kClosing[] = {"。", "，", "、", "；", "：", "）", "”", "！", "？"};
      const std::string_view rest = text.substr(end);
      if (std::none_of(std::begin(kClosing), std::end(kClosing),
                       [rest](std::string_view mark) { return rest.starts_with(mark); })) {
        // \: is a zero-width break point; in 文本。 none goes between 本 and 。.
        out += "\\:";
      }
      i = end;
      continue;
    }
    // \e prints a backslash and \- a plain minus, so option names such as --help show as typed.
    out += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, char(c));
    ++i;
  }
  return out;
}

// "\fB-d\fR, \fB--delimiter\fR \fITEXT\fR"
std::string roffTerm(const HelpArgument& argument) {
  std::string term;
  for (const auto& name : argument.names) {
    if (!term.empty()) term += ", ";
    // Positional names are set in italics and option names in bold, as in the SYNOPSIS.
    term += (argument.positional ? "\\fI" : "\\fB") + roff(name) + "\\fR";
  }
  if (!argument.positional && !argument.valueText.empty()) {
    term += " \\fI" + roff(argument.valueText) + "\\fR";
  }
  return term;
}

std::string roffArguments(const std::vector<HelpArgument>& arguments) {
  std::string out;
  for (const auto& argument : arguments) {
    out += ".TP\n" + roffTerm(argument) + "\n" + roff(argument.description) + "\n";
  }
  return out;
}

// Paragraphs of the help, one per line.
std::string roffParagraphs(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    // find gives npos when no newline is left, which is cut to the text's end; an empty line adds
    // no .PP, so a, blank line, b gives two paragraphs.
    const size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) out += ".PP\n" + roff(text.substr(0, end)) + "\n";
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

std::string joined(const std::vector<std::string>& words, std::string_view between = " ") {
  std::string out;
  for (const auto& word : words) out += (out.empty() ? "" : std::string(between)) + word;
  return out;
}

// Single-quoted for the shell.
std::string quoted(std::string_view text) {
  std::string out = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen): it's gives 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The case labels of `arguments` of `kind` that take a value ("-o|--output"), or empty.
std::string valueLabels(const std::vector<HelpArgument>& arguments, ArgumentKind kind) {
  std::vector<std::string> names;
  for (const auto& argument : arguments) {
    // Positionals are left out: a case label matches the option word just before the value being
    // typed.
    if (argument.positional || argument.kind != kind) continue;
    names.insert(names.end(), argument.names.begin(), argument.names.end());
  }
  // Empty when no argument has the kind; callers then write no case arm.
  return joined(names, "|");
}

std::string optionWords(const std::vector<HelpArgument>& arguments) {
  std::vector<std::string> names;
  for (const auto& argument : arguments) {
    if (!argument.positional)
      names.insert(names.end(), argument.names.begin(), argument.names.end());
  }
  return joined(names);
}

}  // namespace

std::string manPage(const HelpModel& model, std::string_view version) {
  std::string page;
  // Tells man that the page is UTF-8 (preconv).
  page += "'\\\" -*- coding: UTF-8 -*-\n";
  // The date field is left empty, and the version goes in the source field.
  page += ".TH QUORVAN\\-CLI 1 \"\" \"quorvan " + roff(version) + "\" \"User Commands\"\n";
  // Left-aligned without hyphenation: the lines of Chinese text break between characters.
  page += ".ad l\n.nh\n";
  page += ".SH NAME\nquorvan\\-cli \\- " + roff(model.description) + "\n";
  page += ".SH SYNOPSIS\n";
  page +=
      ".B quorvan\\-cli\n[\\fI选项\\fR] \\fI操作\\fR [\\fI操作的选项\\fR] "
      "[\\fBthen\\fR \\fI操作\\fR [\\fI操作的选项\\fR]]... [\\fIINPUT\\fR]\n";
  page += ".br\n.B quorvan\\-cli\n\\fI操作\\fR \\fB\\-h\\fR\n";
  page += ".br\n.B quorvan\\-cli \\-\\-version\n";
  page += ".SH DESCRIPTION\n" + roffParagraphs(model.chain);
  page += ".SH OPTIONS\n" + roffArguments(model.options);
  page += ".SH OPERATIONS\n";
  for (const auto& command : model.commands) {
    page += ".SS \"" + roff(command.name) + " \\(em " + roff(command.caption) + "\"\n";
    std::string usage = ".B quorvan\\-cli " + roff(command.name) + "\n";
    for (const auto& argument : command.arguments) {
      // INPUT is left out here because the usage line adds it at the end, after [选项].
      if (argument.positional && argument.names.front() != "INPUT") {
        usage += "\\fI" + roff(argument.names.front()) + "\\fR ";
      }
    }
    page += usage + "[\\fI选项\\fR] [\\fIINPUT\\fR]\n" + roffArguments(command.arguments);
    page += roffParagraphs(command.footer);
  }
  page += ".SH \"EXIT STATUS\"\n" + roffParagraphs(model.status);
  return page;
}

std::string bashCompletion(const HelpModel& model) {
  std::vector<std::string> names;
  for (const auto& command : model.commands) names.push_back(command.name);
  // The padding in " $operations " makes the match whole words, so a name that is only part of
  // another operation's name does not count.
  std::string script =
      "# bash completion for quorvan-cli: operations, their options and file names, for every\n"
      "# step of a chain. Generated by quorvan-cli from its operations.\n"
      "_quorvan_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local operations=" +
      quoted(joined(names)) +
      "\n"
      "  # The operation of the step being typed: the first one, or the last after \"then\".\n"
      "  local operation= i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    if [[ -z $operation || ${COMP_WORDS[i-1]} == then ]] &&\n"
      "       [[ \" $operations \" == *\" ${COMP_WORDS[i]} \"* ]]; then\n"
      "      operation=${COMP_WORDS[i]}\n"
      "    fi\n"
      "  done\n"
      "  COMPREPLY=()\n"
      "  if [[ -z $operation || $prev == then ]]; then\n"
      "    case $prev in\n";
  // Before the first operation: the options for every step, then the operations.
  if (const auto files = valueLabels(model.options, ArgumentKind::File); !files.empty()) {
    // A file option's value completes as a file name.
    script += "      " + files + ") mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); return ;;\n";
  }
  if (const auto values = valueLabels(model.options, ArgumentKind::Value); !values.empty()) {
    // A typed value gets no suggestion.
    script += "      " + values + ") return ;;\n";
  }
  // Right after then, only operation names are offered, even for a word starting with -.
  script +=
      "    esac\n"
      "    if [[ $cur == -* && $prev != then ]]; then\n"
      "      COMPREPLY=($(compgen -W " +
      quoted(optionWords(model.options)) +
      " -- \"$cur\"))\n"
      "    else\n"
      "      COMPREPLY=($(compgen -W \"$operations\" -- \"$cur\"))\n"
      "    fi\n"
      "    return\n"
      "  fi\n"
      "  case $operation in\n";
  for (const auto& command : model.commands) {
    script += "    " + command.name + ")\n      case $prev in\n";
    for (const auto& argument : command.arguments) {
      // For a Words option, -P keeps everything up to the last comma: with cur a,b,c the prefix is
      // a,b, and only c is completed.
      if (argument.positional || argument.kind != ArgumentKind::Words) continue;
      // The word after the last comma.
      script += "        " + joined(argument.names, "|") +
                ") COMPREPLY=($(compgen -P \"${cur%\"${cur##*,}\"}\" -W " +
                quoted(joined(argument.words)) + " -- \"${cur##*,}\")); return ;;\n";
    }
    if (const auto files = valueLabels(command.arguments, ArgumentKind::File); !files.empty()) {
      script +=
          "        " + files + ") mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); return ;;\n";
    }
    // Folder options complete directory names only.
    if (const auto folders = valueLabels(command.arguments, ArgumentKind::Folder);
        !folders.empty()) {
      script +=
          "        " + folders + ") mapfile -t COMPREPLY < <(compgen -d -- \"$cur\"); return ;;\n";
    }
    if (const auto values = valueLabels(command.arguments, ArgumentKind::Value); !values.empty()) {
      script += "        " + values + ") return ;;\n";
    }
    // A word starting with - completes to this operation's options; anything else falls through to
    // the end.
    script += "      esac\n      if [[ $cur == -* ]]; then\n        COMPREPLY=($(compgen -W " +
              quoted(optionWords(command.arguments)) +
              " -- \"$cur\"))\n        return\n      fi\n      ;;\n";
  }
  // Reached when no arm returned: file names plus then, to start the next step; -o filenames has
  // bash treat the replies as file names, e.g. adding a slash after a directory.
  script +=
      "  esac\n"
      "  # A positional value, INPUT or the next step.\n"
      "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"; compgen -W then -- \"$cur\")\n"
      "}\n"
      "complete -o filenames -F _quorvan_cli quorvan-cli\n";
  return script;
}

}  // namespace quorvan::cli
