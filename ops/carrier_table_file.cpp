/*
 * Picks the carrier table a job uses and reads it from disk. The path comes from the given
 * setting, else carriers.txt in the data folder when present. An empty path means the built-in
 * table. `carrierTableInForce` chooses the path, sets the page label, and either returns the
 * built-in table or reads the file in blocks under a 1 MB cap. A read failure or a refused table
 * comes back through `refusal`.
 */
#include "ops/carrier_table_file.h"

#include "io/file_messages.h"
#include "io/merge_split.h"
#include "platform/file_names.h"
#include "platform/files.h"

namespace quorvan {
namespace {

// A table holds at most 11,000 segments of a dozen bytes; a larger file is surely not one,
// and is not read into memory whole.
constexpr int64_t kLargestTableFile = 1 << 20;

}  // namespace

// A given path wins even when no such file exists; the failure then comes from reading it.
Text carrierTableFileInForce(TextView givenPath, TextView dataFolder) {
  if (!givenPath.empty()) return Text(givenPath);
  if (dataFolder.empty()) return {};
  Text inFolder = platform::joinPath(dataFolder, kCarrierTableFileName);
  return platform::pathExists(inFolder) ? inFolder : Text();
}

Text carrierTableCaption(TextView path) {
  if (path.empty()) return gbk(kBuiltInTableCaption);
  return gbk("号段表：用户文件 ") + platform::pathInMessage(fileNameOf(path));
}

std::variant<CarrierTable, JobOutcome> readCarrierTableFile(TextView path) {
  platform::InputFile file;
  auto failed = [&path](const std::string& reason) -> std::variant<CarrierTable, JobOutcome> {
    return JobOutcome::fileFailed(cannotReadMessage(path, reason), path, reason);
  };
  if (!file.open(path)) return failed(file.reason());
  Text bytes;
  // 64 KB blocks are read until `read` returns 0. A negative count is a read failure.
  char block[64 * 1024];
  for (;;) {
    const int64_t got = file.read(block, sizeof block);
    if (got < 0) return failed(file.reason());
    if (got == 0) break;
    bytes.append(block, size_t(got));
    // The size is checked after each block, so at most one block past the cap is held. Exactly
    // 1,048,576 bytes is accepted, since the test is ">".
    if (int64_t(bytes.size()) > kLargestTableFile) {
      return JobOutcome::refused(gbk("注意：号段表有误，数据未改变！\n") +
                                 platform::pathInMessage(path) +
                                 gbk("：文件大于 1 MB，不是号段表"));
    }
  }
  auto parsed = parseCarrierTable(bytes, path);
  // A parse message becomes a refusal; otherwise the table is moved out.
  if (auto* message = std::get_if<Text>(&parsed)) return JobOutcome::refused(std::move(*message));
  return std::get<CarrierTable>(std::move(parsed));
}

std::optional<CarrierTable> carrierTableInForce(Job& job, TextView givenPath, JobOutcome& refusal) {
  const Text path = carrierTableFileInForce(givenPath, job.host.userDataFolder());
  // The label is set before reading, so it names the file even when the file then fails.
  job.host.setControlText(kCarrierTableLabel, carrierTableCaption(path));
  if (path.empty()) return CarrierTable::builtIn();
  auto read = readCarrierTableFile(path);
  if (auto* outcome = std::get_if<JobOutcome>(&read)) {
    refusal = std::move(*outcome);
    return std::nullopt;
  }
  return std::get<CarrierTable>(std::move(read));
}

}  // namespace quorvan
