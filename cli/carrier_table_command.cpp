/*
 * Answers a request to print the carrier table, ahead of the ordinary parser.
 * printCarrierTableIfAsked reacts only when the print option is present and no help is asked. It
 * then has takeTableFile check that the line is the mobile command with nothing but the print
 * option and an optional table file. The named file is read, or the built-in table is taken, and
 * its lines are written to standard output after the heading. The exit status tells a refusal, a
 * file error and a vanished reader apart.
 */
#include "cli/carrier_table_command.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "cli/command_line.h"
#include "io/file_messages.h"
#include "ops/carrier_table_file.h"
#include "platform/file_names.h"
#include "platform/gbk.h"
#include "platform/standard_streams.h"

namespace quorvan::cli {
namespace {

constexpr std::string_view kPrintOption = "--print-carrier-table";
constexpr std::string_view kTableOption = "--carrier-table";
constexpr std::string_view kUsage =
    "--print-carrier-table：只能写作 quorvan-cli mobile [--carrier-table FILE] "
    "--print-carrier-table";

// The file named by --carrier-table (the system's bytes, as given), or nothing; false when anything
// else was given with --print-carrier-table.
bool takeTableFile(const std::vector<std::string>& args, std::optional<std::string>& file) {
  // The command word must come first: any other first word, or none, makes the whole line a usage
  // error.
  if (args.empty() || args[0] != "mobile") return false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == kPrintOption) continue;
    // When "--carrier-table" is the last argument it has no value, falls through to the last
    // branch and is refused.
    if (arg == kTableOption && i + 1 < args.size()) {
      // A repeated table option overwrites the one before, so the last file given wins.
      file = args[++i];
    } else if (arg.starts_with(std::string(kTableOption) + "=")) {
      // For "--carrier-table=x.csv" the value starts one byte past the option's length, after the
      // "=".
      file = arg.substr(kTableOption.size() + 1);
    } else {
      return false;
    }
  }
  return true;
}

// Only the second heading line changes: it names the table file as shown to the user, or says the
// table is the built-in one.
std::vector<std::string> heading(const std::optional<std::string>& file) {
  return {
      "Quorvan 号段表：每行“号段,运营商”；号段为 3 位或 4 位数字，运营商为移动、联通、电信或其他",
      file ? "来自 " + platform::shownFileName(*file)
           : "内置：工业和信息化部码号资源分配（截至2023年3月底，2023年6月5日公布）",
      "号码按它开头的最长号段归属；表中没有的号段（如 192 中国广电）为“其他”",
  };
}

}  // namespace

std::optional<int> printCarrierTableIfAsked(const std::vector<std::string>& args,
                                            Console& console) {
  auto has = [&args](std::string_view word) {
    return std::find(args.begin(), args.end(), word) != args.end();
  };
  // Without the print option, or with help asked anywhere, nothing is returned and the ordinary
  // parser takes the arguments.
  if (!has(kPrintOption) || has("-h") || has("--help")) return std::nullopt;
  std::optional<std::string> file;
  if (!takeTableFile(args, file)) {
    console.error(kUsage);
    return kExitRefused;
  }
  std::optional<CarrierTable> read;
  if (file) {
    auto outcome = readCarrierTableFile(*file);
    // The file's failure message is printed in UTF-8; a refused table exits with kExitRefused, any
    // other failure with kExitFileError.
    if (auto* failed = std::get_if<JobOutcome>(&outcome)) {
      console.error(platform::gbkToUtf8Lossy(failed->message));
      return failed->kind == OutcomeKind::Refused ? kExitRefused : kExitFileError;
    }
    read = std::get<CarrierTable>(std::move(outcome));
  }
  platform::StreamWriter out(platform::StandardStream::Output);
  bool written = out.usable();
  for (const std::string& line :
       carrierTableLines(read ? *read : CarrierTable::builtIn(), heading(file))) {
    // The && chain stops writing after the first failed write, and the flush below runs only if
    // every write succeeded.
    written = written && out.writeLine(line);
  }
  written = written && out.flush();
  if (written) return kExitRan;
  // A closed pipe reader is not reported as an error: the status mirrors a tool killed by SIGPIPE.
  if (out.errorNumber() == EPIPE) return kExitReaderGone;
  console.error(platform::gbkToUtf8Lossy(cannotWriteMessage(Text("标准输出"), out.reason())));
  return kExitFileError;
}

}  // namespace quorvan::cli
