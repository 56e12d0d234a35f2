// Dedupe (whole line and by column) and sort through temporary files under a budget of a few
// KiB, against the in-memory jobs on the same file: the same kept lines in the same order, the
// same removed lines, the same byte order mark, the same reading outcome. The input gives the
// operation, the budget, a seed and up to 64 pieces that the seed strings into many lines, so
// that runs, partitions and merges are many and texts repeat.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/columns.h"
#include "core/job_runner.h"
#include "fuzz/fuzz_input.h"
#include "io/import_export.h"
#include "ops/dedupe.h"
#include "ops/sort_lines.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"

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
      rmdir(folderName);
    });
    return std::string(folderName);
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t operation = input.byte() % 4;  // dedupe, by column 2, sort, sort descending
  const uint64_t budget = uint64_t(4 + input.byte() % 61) << 10;
  const int lines = 1 + int(input.byte()) * 100;
  const uint32_t seed = input.byte() | uint32_t(input.byte()) << 8;
  std::vector<std::string_view> pieces;
  while (!input.empty() && pieces.size() < 64) pieces.push_back(input.piece(40));
  if (pieces.empty()) pieces.push_back("1");

  std::mt19937 random(seed);
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    bytes.append(pieces[random() % pieces.size()]);
    bytes += random() % 4 == 0 ? "\n" : "\r\n";
  }
  const std::string path = folder() + "/in.txt";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0)
    abort();

  // In memory: the import and the job, as the window runs them.
  EngineState state;
  Host host;
  host.file = path;
  host.boxes[std::string(kDelimiterBoxName)] = ",";
  host.boxes[std::string(kDedupeColumnBoxName)] = "2";
  host.boxes[std::string(kDescendingBoxName)] = operation == 3 ? "1" : "0";
  JobOutcome imported;
  {
    Job job(state, host, FrameKind::File);
    imported = runJob(job, kImportSteps);
  }
  const JobSteps& steps = operation == 0   ? kRemoveDuplicatesOperation.steps
                          : operation == 1 ? kRemoveDuplicatesByColumnOperation.steps
                                           : kSortLinesOperation.steps;
  if (imported.ran()) {
    Job job(state, host);
    runJob(job, steps);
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
  place.budget = budget;
  Collected kept;
  Collected removed;
  std::atomic<int32_t> progress{0};
  spill::SpillOutcome outcome;
  if (operation < 2) {
    spill::DedupeKey key;
    if (operation == 1) {
      key.column = 2;
      key.gbkDelimiter = ",";
      key.utf8Delimiter = ",";
    }
    outcome = spill::dedupeBeyondMemory(file, path, told, key, place, kept, &removed, progress);
  } else {
    outcome = spill::sortBeyondMemory(file, told, operation == 3, place, kept, progress);
  }

  if (!imported.ran()) {
    if (outcome.kind != spill::SpillOutcome::Kind::ReadFailed) abort();
    return 0;
  }
  if (outcome.kind != spill::SpillOutcome::Kind::Done) abort();
  if (kept.lines != linesOf(state.store.workingLines)) abort();
  if (kept.mark != state.store.byteOrderMark) abort();
  // A NUL or SUB ends the data both ways, and only the import's warning says so.
  if ((outcome.read.kind == ReadOutcome::Kind::StoppedEarly) !=
      (imported.kind == OutcomeKind::Warned))
    abort();
  if (operation < 2) {
    if (removed.lines != linesOf(state.store.removedLines)) abort();
    if (outcome.removed != int64_t(removed.lines.size())) abort();
  }
  return 0;
}
