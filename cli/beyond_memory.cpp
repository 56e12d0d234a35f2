#include "cli/beyond_memory.h"

#include <algorithm>
#include <cstdlib>

#include "cli/command_line.h"
#include "core/columns.h"
#include "core/data_texts.h"
#include "core/job_frame.h"
#include "io/file_messages.h"
#include "ops/dedupe.h"
#include "ops/sort_lines.h"
#include "platform/available_memory.h"
#include "platform/gbk.h"
#include "spill/input_passes.h"

namespace quorvan::cli {
namespace {

// What an in-memory run holds beside the file's bytes: handles, the duplicate table or the
// sort's second array, changed copies; about 2.2 to 2.8 times a file of short lines.
constexpr uint64_t kBytesPerLine = 24;

bool canSpill(const BatchRequest& request) {
  if (request.steps.size() != 1) return false;
  const OperationKind kind = request.steps.front().operation->kind;
  return kind == OperationKind::RemoveDuplicates ||
         kind == OperationKind::RemoveDuplicatesByColumn || kind == OperationKind::SortLines;
}

// Lines in the file, from the share of line ends in its first megabyte.
uint64_t estimatedLines(platform::InputFile& file) {
  std::string start(size_t(1) << 20, '\0');
  const int64_t got = file.read(start.data(), start.size());
  if (got <= 0) return 0;
  const auto ends = uint64_t(std::count(start.begin(), start.begin() + got, '\n'));
  return (ends + 1) * uint64_t(file.size()) / uint64_t(got);
}

std::string utf8(TextView gbkText) { return platform::gbkToUtf8Lossy(gbkText); }

// The folder for temporary files: -T, else $TMPDIR, else /tmp.
spill::SpillPlace placeOf(const BatchRequest& request, uint64_t budget) {
  spill::SpillPlace place;
  place.budget = budget;
  if (request.temporaryFolder) {
    place.shownFolder = *request.temporaryFolder;
    place.folder = platform::nativePath(*request.temporaryFolder).value_or(std::string());
    return place;
  }
  const char* tmpdir = std::getenv("TMPDIR");
  place.folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  place.shownFolder = platform::utf8ToGbk(place.folder).value_or(Text(place.folder));
  return place;
}

}  // namespace

MemoryPlan planMemory(const BatchRequest& request) {
  MemoryPlan plan;
  // A pipe's size is not known, and opening it here could take its writer.
  if (!request.input || platform::isStream(*request.input)) return plan;
  platform::InputFile file;
  if (!file.open(*request.input) || file.size() == 0) return plan;
  const auto size = uint64_t(file.size());
  plan.budget = request.memory ? *request.memory : platform::availableMemoryBudget();
  // No budget known: the system said nothing, and the run goes as it always went.
  if (plan.budget == 0) return plan;
  // Even a file of the shortest lines fits: no need to look at it.
  if (size + size / 2 * kBytesPerLine <= plan.budget) return plan;
  plan.needed = size + std::max(size, estimatedLines(file) * kBytesPerLine);
  if (plan.needed <= plan.budget) return plan;
  plan.route = canSpill(request) ? MemoryPlan::Route::Spill : MemoryPlan::Route::Refuse;
  return plan;
}

std::string overBudgetMessage(const MemoryPlan& plan) {
  return utf8(gbk("注意：内存不足：这次运行约需 ") + spill::sizeText(plan.needed) +
              gbk(" 内存，预算只有 ") + spill::sizeText(plan.budget) +
              gbk("，数据未改变！只有单独一步的剔除重复或排序能超出内存运行；-S 可改变预算。"));
}

int runBeyondMemory(const BatchRequest& request, const MemoryPlan& plan, HeadlessHost& stepHost,
                    HeadlessHost& host, EngineState& state, Console& console,
                    spill::LineOutput& kept, spill::LineOutput* removed) {
  const OperationDescriptor& entry = *request.steps.front().operation;
  const Text path = *request.input;
  std::atomic<int32_t>& progress = state.store.progressPercent;
  Job importJob(state, host, FrameKind::File);

  platform::InputFile file;
  EncodingChoice told = request.encoding;
  std::string reason;
  if (!file.open(path) || !spill::wholeFileEncoding(file, request.encoding, told, reason)) {
    ReadOutcome failed;
    failed.kind = ReadOutcome::Kind::Failed;
    failed.reason = reason.empty() ? file.reason() : reason;
    announce(importJob, readFailure(path, failed));
    return kExitFileError;
  }
  const Encoding encoding = told == EncodingChoice::Gbk ? Encoding::Gbk : Encoding::Utf8;

  spill::DedupeKey key;
  Text refusal;
  if (!dataTextsFit(stepHost, entry, encoding)) {
    refusal = unencodableTextMessage();
  } else if (entry.kind == OperationKind::RemoveDuplicatesByColumn) {
    key.column = integerInBox(stepHost, kDedupeColumnBoxName);
    key.gbkDelimiter = dataText(stepHost, kDelimiterBoxName, Encoding::Gbk);
    key.utf8Delimiter = dataText(stepHost, kDelimiterBoxName, Encoding::Utf8);
    const Text& delimiter = encoding == Encoding::Gbk ? key.gbkDelimiter : key.utf8Delimiter;
    if (key.column < 1 || delimiter.empty()) refusal = noDelimiterOrBadColumnMessage();
  }

  const spill::SpillPlace place = placeOf(request, plan.budget);
  spill::SpillOutcome outcome;
  state.store.setProgress(0);
  console.beginPhase(entry.radio.caption, progress);
  if (!refusal.empty()) {
    // Refused as the in-memory run refuses: after the file was read.
    outcome.read = spill::walkLines(file, told, [](TextView) {});
    if (!outcome.read.usable()) outcome.kind = spill::SpillOutcome::Kind::ReadFailed;
  } else if (entry.kind == OperationKind::SortLines) {
    outcome = spill::sortBeyondMemory(file, told, stepHost.isChecked(kDescendingBoxName), place,
                                      kept, progress);
    if (removed && outcome.kind == spill::SpillOutcome::Kind::Done &&
        !removed->begin(outcome.read.found.byteOrderMark))
      outcome.kind = spill::SpillOutcome::Kind::OutputFailed;
  } else {
    outcome = spill::dedupeBeyondMemory(file, path, told, key, place, kept, removed, progress);
  }
  console.endPhase();

  switch (outcome.kind) {
    case spill::SpillOutcome::Kind::Done:
      break;
    case spill::SpillOutcome::Kind::ReadFailed:
      announce(importJob, readFailure(path, outcome.read));
      return kExitFileError;
    case spill::SpillOutcome::Kind::OutputFailed:
      return kOutputFailed;
    case spill::SpillOutcome::Kind::SpillFailed:
    case spill::SpillOutcome::Kind::InputChanged:
      console.error(utf8(outcome.message));
      return kExitFileError;
  }
  const JobOutcome imported =
      announce(importJob, importedOutcome(outcome.read.lines, outcome.read));
  if (imported.kind == OutcomeKind::Warned && request.quiet)
    console.warning(utf8(imported.message));
  Job step(state, stepHost, entry.steps.frame);
  if (!refusal.empty()) {
    // The window says nothing of text it cannot encode: the batch tool does.
    if (refusal == unencodableTextMessage()) {
      console.error(utf8(refusal));
    } else {
      announce(step, JobOutcome::refused(refusal));
    }
    return kExitRefused;
  }
  if (entry.kind != OperationKind::SortLines)
    announce(step, JobOutcome::done(duplicatesRemovedMessage(int32_t(outcome.removed))));
  return kExitRan;
}

}  // namespace quorvan::cli
