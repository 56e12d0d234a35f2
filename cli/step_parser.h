#pragma once
// The batch tool's step parser: the arguments split at "then" into steps, each step parsed by the
// option model into the operation it runs and the settings of its controls.
#include <string>
#include <vector>

#include "cli/batch_request.h"
#include "cli/console.h"

namespace quorvan::cli {

// Fills `request` from the arguments (the program's name left out). Returns -1 when the run is
// to go on, else the exit status after printing the help; a usage error is thrown as UsageError
// (cli/option_model.h).
int parseArguments(const std::vector<std::string>& args, Console& console, BatchRequest& request);

}  // namespace quorvan::cli
