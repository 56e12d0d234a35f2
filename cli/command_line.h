#pragma once
// The batch tool's command line: quorvan-cli OPERATION [OPTIONS] [INPUT].
#include <csignal>
#include <string>
#include <vector>

#include "cli/batch_request.h"
#include "cli/console.h"

namespace quorvan::cli {

// Exit statuses of the batch tool.
inline constexpr int kExitRan = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitRefused = 2;
// The reader of the output pipe went away: the status of a tool killed by SIGPIPE, which the
// run turns into that very death once it has cleaned up.
inline constexpr int kExitReaderGone = 128 + SIGPIPE;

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

// Fills `request` from the arguments. Returns -1 when the run is to go on; otherwise the exit
// status, after printing the help (0) or what is wrong (2, or 1 for a path the tool cannot
// name).
int parseCommandLine(int argc, const char* const* argv, Console& console, BatchRequest& request);

}  // namespace quorvan::cli
