#pragma once
// The batch tool's option model: each operation's options as the table of operations declares
// them, the options of the whole run, their CLI11 wiring, and the conversion of a value typed on
// the command line into the setting of the control it stands for.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/operation_descriptor.h"
#include "core/text.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quorvan::cli {

// The options that hold for the whole run, whichever step they are given to. -d, the one
// control every operation has, comes from the table of operations.
struct RunOption {
  std::string_view name;
  std::string_view valueName;  // empty: a flag
  std::string_view description;
};
inline constexpr RunOption kOutputOption{"-o,--output", "FILE",
                                         "把结果写到 FILE（- 或不给：标准输出）"};
inline constexpr RunOption kRemovedOption{
    "--removed", "FILE",
    "把剔除的行写到 FILE（显示上一次被剔除数据）；几个步骤时，是最后一个剔除行的步骤剔除的行"};
inline constexpr RunOption kQuietOption{"-q,--quiet", "",
                                        "不显示提示信息和进度条（错误和数据未读完的警告照常显示）"};
inline constexpr RunOption kProgressOption{"--progress", "", "在标准错误上显示进度条"};
inline constexpr RunOption kNoProgressOption{"--no-progress", "",
                                             "不显示进度条（默认：标准错误是终端时显示）"};
inline constexpr RunOption kEncodingOption{
    "--encoding", "ENC",
    "输入文件的编码：auto（默认：以 UTF-8 字节顺序标记开头、或是含有多字节字符的有效 UTF-8 "
    "时为 UTF-8，否则为 GBK）、gbk 或 utf-8；结果用同一编码写出"};
inline constexpr RunOption kMemoryOption{
    "-S,--memory", "SIZE",
    "内存预算：字节数，可带 K、M、G 后缀，或 N% "
    "表示本机内存的百分比（默认：本机此刻能给出的内存减去 "
    "20%）；逐行处理的步骤（swap、delete-column、suffix、replace、format、generate、filter、"
    "mobile、strip）逐块流式处理，不受预算限制；放不下的剔除重复和排序改用临时文件，其他放不下的"
    "操作被拒绝"};
inline constexpr RunOption kTemporaryOption{"-T,--temporary-directory", "DIR",
                                            "临时文件写在 DIR 中（默认：$TMPDIR，没有时为 /tmp）"};
inline constexpr const RunOption* kRunOptions[] = {
    &kOutputOption,   &kRemovedOption,    &kEncodingOption, &kQuietOption,
    &kProgressOption, &kNoProgressOption, &kMemoryOption,   &kTemporaryOption};

// A usage error: printed with the program's name, exit status 2.
struct UsageError {
  std::string text;
};

std::string str(std::string_view view);
// The name CLI11 knows an option by ("--column"; "delimiter" for "-d,--delimiter"; "N").
std::string longName(std::string_view name);
// The names of the values an option fills, in order ("A B X").
std::vector<std::string> valueNames(const CommandOption& option);
// How the help names an option's values ("LIST", "A B X").
std::string typeName(const CommandOption& option);

// The GBK form of a command-line argument (UTF-8); `what` names it in the usage error.
Text toGbk(const std::string& utf8, std::string_view what);
// A text option's value as the box takes it.
std::string typedText(const std::string& utf8, const OptionValue& value);
// A value as its control takes it (GBK; a path as the system's bytes given), or a UsageError.
Text convertValue(const std::string& utf8, const OptionValue& value, std::string_view option);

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
  CLI::Option* memory = nullptr;
  CLI::Option* temporary = nullptr;
  CLI::Option* set = nullptr;
};

// The parser of one step: the operations as subcommands of the program, with their help.
void buildRoot(CLI::App& root, std::vector<Command>& commands);
// The kind whose options include every option given: the first in table order.
const OperationDescriptor* chooseEntry(const Command& command);
const CommandOption* findTableOption(const OperationDescriptor& entry, std::string_view name);

}  // namespace quorvan::cli
