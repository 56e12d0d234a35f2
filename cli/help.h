#pragma once
// The batch tool's help: its texts, each option's description, and the help as data.
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_model.h"

namespace quorvan::cli {

inline constexpr std::string_view kProgram = "quorvan-cli";
inline constexpr std::string_view kHelpHint =
    "'quorvan-cli -h' 或 'quorvan-cli 操作 -h' 显示帮助。";
inline constexpr std::string_view kProgramHelp =
    "对 INPUT（GBK 文本，一行一条记录）执行 Quorvan 文本处理工具的一个操作，或用 then "
    "连起来的几个操作，并像“导出”那样写出结果（每行以 CR LF 结尾）。";
inline constexpr std::string_view kChainHelp =
    "完整的形式：quorvan-cli [选项] 操作 [操作的选项] [then 操作 [操作的选项]]... [INPUT]\n"
    "几个操作用 then 连起来时，INPUT 只导入一次，每一步处理上一步的结果（如同在窗口中再按一次"
    "“开始处理”），结果只导出一次。第一个操作之前的选项对每一步都有效，写给一步的选项只对这一步"
    "有效；INPUT 写在最后一步之后。--removed 得到最后一个剔除行的步骤剔除的行。一步被拒绝或失败"
    "时，运行就此停止，不写出任何文件，退出状态与单独运行这一步时相同。\n"
    "'quorvan-cli 操作 -h' 列出一个操作的选项。";
inline constexpr std::string_view kStatusHelp =
    "退出状态：0 操作已执行；1 文件无法读取或写入，或内存不足；2 用法错误或设置被拒绝；"
    "读取结果的管道先关闭时，像被 SIGPIPE 终止一样结束（shell 中为 141），不显示信息。";

// An option's description in the help: its caption with the names of its values.
std::string describe(const CommandOption& option);
// The --set help of an operation: the form names of its controls, the only place help shows
// them.
std::string setDescription(const Command& command);

// What the help says, as data: the man page and the shell completion are written from it, so
// that they say what -h says.
enum class ArgumentKind {
  Flag,    // takes no value
  Value,   // values typed by hand
  File,    // a file to read or write
  Folder,  // a folder to write into
  Words,   // a comma-separated list of `words`
};

struct HelpArgument {
  std::vector<std::string> names;  // "-d", "--delimiter"; a positional argument's name alone
  std::string valueText;           // "N", "FILE", "A B X"; empty for a flag
  std::string description;         // UTF-8
  bool positional = false;
  ArgumentKind kind = ArgumentKind::Flag;
  std::vector<std::string> words;
};

struct HelpCommand {
  std::string name;
  std::string caption;  // the window's radio button(s)
  std::string footer;
  std::vector<HelpArgument> arguments;  // positional arguments first, in order
};

struct HelpModel {
  std::string description;
  std::string chain;                  // how steps join
  std::string status;                 // the exit statuses
  std::vector<HelpArgument> options;  // the program's own and those for every step
  std::vector<HelpCommand> commands;
};

HelpModel helpModel();

}  // namespace quorvan::cli
