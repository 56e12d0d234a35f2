#pragma once
// The batch tool's command line: quorvan-cli OPERATION [OPTIONS] [INPUT].
#include <csignal>
#include <string>
#include <vector>

#include "cli/batch_request.h"
#include "cli/console.h"
#include "cli/help.h"

namespace quorvan::cli {

// Exit statuses of the batch tool.
inline constexpr int kExitRan = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitRefused = 2;
// The reader of the output pipe went away: the status of a tool killed by SIGPIPE, which the
// run turns into that very death once it has cleaned up.
inline constexpr int kExitReaderGone = 128 + SIGPIPE;

// Fills `request` from the arguments. Returns -1 when the run is to go on; otherwise the exit
// status, after printing the help (0) or what is wrong (2, or 1 for a path the tool cannot
// name).
int parseCommandLine(int argc, const char* const* argv, Console& console, BatchRequest& request);

}  // namespace quorvan::cli
