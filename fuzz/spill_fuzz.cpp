// Dedupe (whole line and by column), sort, subtraction (whole line and by column), the column
// sort (texts and numbers), shuffle and blank lines through temporary files under a budget of a
// few KiB (beside the 8 bytes a line that a reordering holds), against the in-memory jobs on the
// same file: the same kept lines in the same order, the same removed lines, the same byte order
// mark, the same reading outcome; shuffle from the same random state draws the same order. The
// input gives the operation, the budget, a seed and up to 64 pieces that the seed strings into
// many lines (and the subtraction's comparison file), so that runs, partitions, merges and
// passes through spill files are many and texts repeat.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/columns.h"
#include "core/job_runner.h"
#include "core/random.h"
#include "fuzz/fuzz_input.h"
#include "io/import_export.h"
#include "ops/column_sort.h"
#include "ops/dedupe.h"
#include "ops/shuffle_blank.h"
#include "ops/sort_lines.h"
#include "ops/subtract_file.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"
#include "tests/support/random_records.h"

using namespace quorvan;

namespace {

// The window as a job sees it: boxes by form name, the import dialog answered with one file.
class Host final : public JobHost {
 public:
  std::map<std::string, Text, std::less<>> boxes;
  Text file;

  Text controlText(std::string_view name) override {
    const auto found = boxes.find(name);
    return found == boxes.end() ? Text() : found->second;
  }
  bool isChecked(std::string_view name) override { return controlText(name) == "1"; }
  void setControlText(std::string_view, TextView) override {}
  void setEnabled(std::string_view, bool) override {}
  void setProgressBar(int32_t) override {}
  void clearItems() override {}
  void setItemCount(int32_t) override {}
  void showMessage(TextView, MessageIcon) override {}
  std::optional<Text> chooseFile(const FileDialogRequest&) override { return file; }
};

struct Collected final : spill::LineOutput {
  bool mark = false;
  std::vector<std::string> lines;
  bool begin(bool byteOrderMark) override {
    mark = byteOrderMark;
    return true;
  }
  bool line(TextView text) override {
    lines.emplace_back(text);
    return true;
  }
};

std::vector<std::string> linesOf(const LineList& list) {
  std::vector<std::string> lines;
  for (const LineHandle& line : list) lines.emplace_back(line.view());
  return lines;
}

// One folder for the process: the input file and the spill files (unlinked as they are made).
char folderName[] = "/tmp/quorvan-spill-fuzz-XXXXXX";

const std::string& folder() {
  static const std::string made = [] {
    if (mkdtemp(folderName) == nullptr) abort();
    // Only the input and the folder remain to go at the end.
    std::atexit([] {
      unlink((std::string(folderName) + "/in.txt").c_str());
      unlink((std::string(folderName) + "/compare.txt").c_str());
      rmdir(folderName);
    });
    return std::string(folderName);
  }();
  return made;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0)
    abort();
}

enum Operation : uint8_t {
  kDedupe,
  kDedupeByColumn,
  kSort,
  kSortDescending,
  kSubtract,
  kSubtractByColumn,
  kSortByColumn,
  kSortByNumberColumn,
  kShuffle,
  kBlankLines,
  kOperations
};

// The window's operation of each, run in memory (shuffle's draws are made directly).
const OperationDescriptor* const kInMemory[kOperations] = {
    &kRemoveDuplicatesOperation, &kRemoveDuplicatesByColumnOperation,
    &kSortLinesOperation,        &kSortLinesOperation,
    &kSubtractFileOperation,     &kSubtractFileByColumnOperation,
    &kSortByColumnOperation,     &kSortByColumnOperation,
    &kShuffleLinesOperation,     &kAppendBlankLinesOperation,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto operation = Operation(input.byte() % kOperations);
  const uint64_t budget = uint64_t(4 + input.byte() % 61) << 10;
  const int lines = 1 + int(input.byte()) * 100;
  const uint32_t seed = input.byte() | uint32_t(input.byte()) << 8;
  // Column sort: descending; blank lines: the lines to add (or take away).
  const uint8_t option = input.byte();
  std::vector<std::string_view> pieces;
  while (!input.empty() && pieces.size() < 64) pieces.push_back(input.piece(40));
  if (pieces.empty()) pieces.push_back("1");

  // The pieces strung at random, lines ending in LF or (three times in four) CR LF; the
  // comparison file of a subtraction from the same pieces under another seed.
  static constexpr std::string_view kEnds[] = {"\n", "\r\n", "\r\n", "\r\n"};
  const testing::RandomField field{pieces};
  const testing::RandomRecordShape shape{{&field, 1}, 0, kEnds};
  const std::string path = folder() + "/in.txt";
  const std::string bytes = testing::randomRecords(lines, seed, shape);
  writeFile(path, bytes);
  const std::string comparePath = folder() + "/compare.txt";
  const bool subtracts = operation == kSubtract || operation == kSubtractByColumn;
  if (subtracts) writeFile(comparePath, testing::randomRecords(lines / 2 + 1, seed + 1, shape));
  const bool descending = option % 2 == 1;
  const int64_t change = int64_t(option) - 128;

  // In memory: the import and the job, as the window runs them.
  EngineState state;
  Host host;
  host.file = path;
  host.boxes[std::string(kDelimiterBoxName)] = ",";
  host.boxes[std::string(kDedupeColumnBoxName)] = "2";
  host.boxes[std::string(kDescendingBoxName)] = operation == kSortDescending ? "1" : "0";
  host.boxes[std::string(kSubtractPathBox)] = comparePath;
  host.boxes[std::string(kSubtractByColumnPathBox)] = comparePath;
  host.boxes[std::string(kSubtractSourceColumnBox)] = "2";
  host.boxes[std::string(kSubtractCompareColumnBox)] = "1";
  host.boxes[std::string(kColumnSortColumnBox)] = "2";
  host.boxes[std::string(kColumnSortDescendingBox)] = descending ? "1" : "0";
  host.boxes[std::string(kColumnSortNumericBox)] = operation == kSortByNumberColumn ? "1" : "0";
  host.boxes[std::string(kBlankLineCountBox)] = std::to_string(change);
  JobOutcome imported;
  {
    Job job(state, host, FrameKind::File);
    imported = runJob(job, kImportSteps);
  }
  const uint32_t randomState = seed * 2654435761u;
  if (imported.ran() && operation == kShuffle) {
    // The job's own draws from a known state: the job itself seeds from the clock.
    setRandomState(randomState);
    exchangeWithDrawnPartners(state.store.workingLines, state.store.progressPercent);
  } else if (imported.ran()) {
    const OperationDescriptor& entry = *kInMemory[operation];
    Job job(state, host, entry.steps.frame);
    runJob(job, entry.steps);
  }

  // Beyond memory, as the batch tool runs it.
  platform::InputFile file;
  if (!file.open(path)) abort();
  EncodingChoice told = EncodingChoice::Auto;
  std::string reason;
  if (!spill::wholeFileEncoding(file, EncodingChoice::Auto, told, reason)) abort();
  spill::SpillPlace place;
  place.folder = folder();
  place.shownFolder = folder();
  // A reordering holds each line's rank and number (or its destination) beside the budget:
  // every CR or LF may end a line.
  const bool reorders = operation == kSubtractByColumn || operation == kSortByColumn ||
                        operation == kSortByNumberColumn || operation == kShuffle;
  const auto mostLines = uint64_t(std::count(bytes.begin(), bytes.end(), '\n') +
                                  std::count(bytes.begin(), bytes.end(), '\r') + 1);
  place.budget =
      budget + (reorders ? spill::engineOrderBytes(mostLines, spill::Reordering::NumberKeys) : 0);
  Collected kept;
  Collected removed;
  std::atomic<int32_t> progress{0};
  spill::SpillOutcome outcome;
  switch (operation) {
    case kDedupe:
    case kDedupeByColumn: {
      spill::DedupeKey key;
      if (operation == kDedupeByColumn) {
        key.column = 2;
        key.gbkDelimiter = ",";
        key.utf8Delimiter = ",";
      }
      outcome = spill::dedupeBeyondMemory(file, path, told, key, place, kept, &removed, progress);
      break;
    }
    case kSubtract:
    case kSubtractByColumn: {
      const bool byColumn = operation == kSubtractByColumn;
      const spill::SubtractKey key{comparePath, byColumn ? 2 : 0, byColumn ? 1 : 0, ",", ","};
      outcome = spill::subtractBeyondMemory(file, path, told, key, place, kept, &removed, progress);
      break;
    }
    case kSortByColumn:
    case kSortByNumberColumn: {
      const spill::ColumnSortKey key{
          2, ",", ",", operation == kSortByNumberColumn, descending, compareNumbers};
      outcome = spill::sortByColumnBeyondMemory(file, path, told, key, place, kept, progress);
      break;
    }
    case kShuffle:
      setRandomState(randomState);
      outcome = spill::shuffleBeyondMemory(file, path, told, drawPosition, place, kept, progress);
      break;
    case kBlankLines:
      outcome = spill::appendBlankBeyondMemory(file, told, change, kept, progress);
      break;
    default:
      outcome =
          spill::sortBeyondMemory(file, told, operation == kSortDescending, place, kept, progress);
      break;
  }

  if (!imported.ran()) {
    if (outcome.kind != spill::SpillOutcome::Kind::ReadFailed) abort();
    return 0;
  }
  // Blank lines refuse to take away more lines than there are, in memory as beyond it.
  if (operation == kBlankLines && outcome.kind == spill::SpillOutcome::Kind::Refused) {
    if (int64_t(outcome.read.lines) + change >= 0) abort();
    if (linesOf(state.store.workingLines).size() != size_t(outcome.read.lines)) abort();
    return 0;
  }
  if (outcome.kind != spill::SpillOutcome::Kind::Done) abort();
  if (kept.lines != linesOf(state.store.workingLines)) abort();
  if (kept.mark != state.store.byteOrderMark) abort();
  // A NUL or SUB ends the data both ways, and only the import's warning says so.
  if ((outcome.read.kind == ReadOutcome::Kind::StoppedEarly) !=
      (imported.kind == OutcomeKind::Warned))
    abort();
  if (operation == kDedupe || operation == kDedupeByColumn || subtracts) {
    if (removed.lines != linesOf(state.store.removedLines)) abort();
    if (outcome.removed != int64_t(removed.lines.size())) abort();
  }
  return 0;
}
