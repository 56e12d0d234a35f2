#pragma once
// quorvan-cli mobile [--carrier-table FILE] --print-carrier-table: writes the carrier table in
// force on standard output, in the format of a table file, so that a user can start from it.
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"

namespace quorvan::cli {

// The exit status, once the table is written or refused, when `args` (the program's name left
// out) ask for the table; nothing when they ask for something else.
std::optional<int> printCarrierTableIfAsked(const std::vector<std::string>& args, Console& console);

}  // namespace quorvan::cli
