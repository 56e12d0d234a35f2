#pragma once
// The batch tool's manual page and shell completion, written at build time from what its help
// says (and so from the table of operations), never kept by hand.
#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace quorvan::cli {

// quorvan-cli(1) in roff, UTF-8.
std::string manPage(const HelpModel& model, std::string_view version);

// A bash script that completes the operations, their options, the words of list options and
// file names where a file is expected, for every step of a chain.
std::string bashCompletion(const HelpModel& model);

}  // namespace quorvan::cli
