/*
 * Tries the special forms in order before the general parse: "--version" as the first argument
 * prints the version on standard output, then a carrier-table request, then the full parser. A
 * thrown usage error becomes an error line and kExitRefused.
 */
#include "cli/command_line.h"

#include "cli/carrier_table_command.h"
#include "cli/option_model.h"
#include "cli/step_parser.h"

namespace quorvan::cli {

int parseCommandLine(int argc, const char* const* argv, Console& console, BatchRequest& request) {
  // argv[0], the program's name, is left out of the arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    console.output(str(kProgram) + "（Quorvan文本处理工具）" + QUORVAN_VERSION);
    return kExitRan;
  }
  if (const auto status = printCarrierTableIfAsked(args, console)) return *status;
  try {
    return parseArguments(args, console, request);
  } catch (const UsageError& error) {
    console.error(error.text);
    return kExitRefused;
  }
}

}  // namespace quorvan::cli
