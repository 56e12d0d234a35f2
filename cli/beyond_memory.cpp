#include "cli/beyond_memory.h"

#include <algorithm>
#include <cstdlib>

#include "cli/command_line.h"
#include "cli/step_report.h"
#include "cli/stream_run.h"
#include "core/columns.h"
#include "core/data_texts.h"
#include "core/job_frame.h"
#include "core/memory_estimate.h"
#include "core/random.h"
#include "io/file_messages.h"
#include "io/merge_split.h"
#include "ops/column_sort.h"
#include "ops/dedupe.h"
#include "ops/line_removal.h"
#include "ops/shuffle_blank.h"
#include "ops/sort_lines.h"
#include "ops/subtract_file.h"
#include "platform/available_memory.h"
#include "platform/file_names.h"
#include "platform/gbk.h"
#include "spill/input_passes.h"

namespace quorvan::cli {
namespace {

// What a lone step must keep in memory for each line however it spills, or nothing.
std::optional<spill::Reordering> reorderingOf(const BatchStep& step, const AnySettings& settings) {
  switch (step.operation->kind) {
    case OperationKind::SubtractFileByColumn:
      return spill::Reordering::TextKeys;
    case OperationKind::SortByColumn:
      return std::any_cast<const ColumnSortSettings&>(settings).numeric
                 ? spill::Reordering::NumberKeys
                 : spill::Reordering::TextKeys;
    case OperationKind::ShuffleLines:
      return spill::Reordering::Shuffle;
    default:
      return std::nullopt;
  }
}

// The files a step reads beside its lines: a subtraction's comparison file, the files a merge
// adds (a pipe's size is not known beforehand: none counts).
LinesSize filesRead(const BatchStep& step, const AnySettings& settings) {
  std::vector<Text> paths;
  switch (step.operation->kind) {
    case OperationKind::SubtractFile:
    case OperationKind::SubtractFileByColumn:
      paths.push_back(std::any_cast<const SubtractSettings&>(settings).comparePath);
      break;
    case OperationKind::MergeFiles:
      // Listed as merge lists them.
      paths = std::any_cast<const MergeSettings&>(settings).files;
      break;
    default:
      break;
  }
  LinesSize read;
  for (const Text& path : paths) {
    platform::InputFile file;
    if (path.empty() || platform::isStream(path) || !file.open(path) || file.size() <= 0) continue;
    const LinesSize one = fileLinesSize(file);
    read.bytes += one.bytes;
    read.lines += one.lines;
  }
  return read;
}

// The in-memory run's peak: the import, then its costliest step on the lines it gets, with
// the files each step reads (`reads`, one per step). A merge's lines stay with the lines the
// steps after it work on.
uint64_t runNeeds(const BatchRequest& request, LinesSize input,
                  const std::vector<LinesSize>& reads) {
  LinesSize held = input;
  uint64_t peak = importNeeds(input);
  for (size_t i = 0; i < request.steps.size(); ++i) {
    const OperationDescriptor& operation = *request.steps[i].operation;
    peak = std::max(peak, importNeeds(held) + operationNeeds(operation, held, reads[i]));
    if (operation.kind == OperationKind::MergeFiles) {
      held.bytes += reads[i].bytes;
      held.lines += reads[i].lines;
    }
  }
  return peak;
}

std::string utf8(TextView gbkText) { return platform::gbkToUtf8Lossy(gbkText); }

}  // namespace

spill::SpillPlace placeOf(const BatchRequest& request, uint64_t budget) {
  spill::SpillPlace place;
  place.budget = budget;
  const char* tmpdir = std::getenv("TMPDIR");
  place.folder = request.temporaryFolder ? *request.temporaryFolder
                 : tmpdir && *tmpdir     ? tmpdir
                                         : "/tmp";
  place.shownFolder = platform::pathInMessage(place.folder);
  return place;
}

namespace {
bool streamingOn = true;
}  // namespace

void setStreamingForTesting(bool on) { streamingOn = on; }

MemoryPlan planMemory(const BatchRequest& request,
                      std::span<const std::unique_ptr<HeadlessHost>> stepHosts) {
  MemoryPlan plan;
  // Reading a file while standard output appends to it would never end.
  const bool streams = streamingOn && streamsLineByLine(request) &&
                       !(request.input && platform::isStandardOutputFile(*request.input));
  // Streaming is faster than the run in memory for these steps (README, "Streaming"), and
  // starts output before input ends: it takes every such run, of any size.
  if (streams) {
    plan.route = MemoryPlan::Route::Stream;
    return plan;
  }
  // A pipe's size is not known, and opening it here could take its writer.
  if (!request.input || platform::isStream(*request.input)) return plan;
  platform::InputFile file;
  if (!file.open(*request.input) || file.size() == 0) return plan;
  const auto size = uint64_t(file.size());
  plan.budget = request.memory ? *request.memory : platform::availableMemoryBudget();
  // No budget known: the system said nothing, and the run goes as it always went.
  if (plan.budget == 0) return plan;
  const BatchStep& step = request.steps.front();
  // The plan reads flags and file names of the settings, which no encoding changes.
  const Encoding encoding =
      request.encoding == EncodingChoice::Utf8 ? Encoding::Utf8 : Encoding::Gbk;
  std::vector<AnySettings> settings;
  std::vector<LinesSize> reads;
  for (size_t i = 0; i < request.steps.size(); ++i) {
    settings.push_back(request.steps[i].operation->settings.readFrom(*stepHosts[i], encoding));
    reads.push_back(filesRead(request.steps[i], settings.back()));
  }
  // Even a file of the shortest lines fits: no need to look at it.
  if (runNeeds(request, mostLinesIn(size), reads) <= plan.budget) return plan;
  const uint64_t lines = fileLinesSize(file).lines;
  plan.needed = runNeeds(request, {size, lines}, reads);
  if (plan.needed <= plan.budget) return plan;
  plan.route = request.steps.size() == 1 && step.operation->spills ? MemoryPlan::Route::Spill
                                                                   : MemoryPlan::Route::Refuse;
  if (plan.route == MemoryPlan::Route::Spill) {
    const std::optional<spill::Reordering> order = reorderingOf(step, settings.front());
    if (order && spill::engineOrderBytes(lines, *order) > plan.budget) {
      plan.route = MemoryPlan::Route::Refuse;
      // The lines are counted in the file's first megabyte only: an estimate.
      plan.orderRefusal = spill::orderOverBudgetMessage(lines, *order, plan.budget, true);
    }
  }
  return plan;
}

std::string overBudgetMessage(const MemoryPlan& plan) {
  if (!plan.orderRefusal.empty()) return utf8(plan.orderRefusal + gbk("-S 可改变预算。"));
  return utf8(gbk("注意：内存不足：这次运行约需 ") + spill::sizeText(plan.needed) +
              gbk(" 内存，预算只有 ") + spill::sizeText(plan.budget) +
              gbk("，数据未改变！只有单独一步的剔除重复、排序、文本对比剔除、列排序、打乱顺序或"
                  "加入空行，或只由逐行处理的步骤（swap、delete-column、suffix、replace、format、"
                  "generate、filter、mobile、strip、merge、split；merge "
                  "不在剔除行的步骤之后）组成的运行能超出"
                  "内存运行；-S 可改变预算。"));
}

namespace {

// The spill layer's keys, from the step's settings struct: the file's encoding is known, so
// its delimiter stands for both encodings.
spill::DedupeKey dedupeKeyOf(const AnySettings& settings) {
  if (!settings.has_value()) return {};  // whole lines
  const auto& typed = std::any_cast<const DedupeByColumnSettings&>(settings);
  return {typed.column, typed.delimiter, typed.delimiter};
}

spill::SubtractKey subtractKeyOf(const AnySettings& settings) {
  const auto& typed = std::any_cast<const SubtractSettings&>(settings);
  return {typed.comparePath, typed.sourceColumn, typed.compareColumn, typed.delimiter,
          typed.delimiter};
}

const std::optional<int64_t>& blankChange(const AnySettings& settings) {
  return std::any_cast<const BlankLinesSettings&>(settings).change;
}

spill::ColumnSortKey columnSortKeyOf(const AnySettings& settings) {
  const auto& typed = std::any_cast<const ColumnSortSettings&>(settings);
  return {typed.column,  typed.delimiter,  typed.delimiter,
          typed.numeric, typed.descending, compareNumbers};
}

// The closing of a step as the run in memory closes it: its message, then what the batch tool
// says of it and the exit status.
int closeStep(Job& step, const JobOutcome& outcome, bool quiet, Console& console) {
  return reportStep(announce(step, outcome), quiet, console);
}

}  // namespace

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

  const bool unencodable = !dataTextsFit(stepHost, entry, encoding);
  // Read and checked through the descriptor, as the job reads and checks them.
  const AnySettings settings = entry.settings.readFrom(stepHost, encoding);
  const std::optional<JobOutcome> refusal = entry.settings.refusalOf(settings);
  const spill::SpillPlace place = placeOf(request, plan.budget);
  spill::SpillOutcome outcome;
  state.store.setProgress(0);
  console.beginPhase(entry.radio.caption, progress);
  // Steps that write one list say nothing of removed lines: theirs are none.
  const auto nothingRemoved = [&] {
    if (removed && outcome.kind == spill::SpillOutcome::Kind::Done &&
        !removed->begin(outcome.read.found.byteOrderMark))
      outcome.kind = spill::SpillOutcome::Kind::OutputFailed;
  };
  if (unencodable || refusal) {
    // Refused as the in-memory run refuses: after the file was read.
    outcome.read = spill::walkLines(file, told, [](TextView) {});
    if (!outcome.read.usable()) outcome.kind = spill::SpillOutcome::Kind::ReadFailed;
  } else {
    switch (entry.kind) {
      case OperationKind::SortLines:
        outcome = spill::sortBeyondMemory(file, told,
                                          std::any_cast<const SortSettings&>(settings).descending,
                                          place, kept, progress);
        nothingRemoved();
        break;
      case OperationKind::SubtractFile:
      case OperationKind::SubtractFileByColumn:
        outcome = spill::subtractBeyondMemory(file, path, told, subtractKeyOf(settings), place,
                                              kept, removed, progress);
        break;
      case OperationKind::SortByColumn:
        outcome = spill::sortByColumnBeyondMemory(file, path, told, columnSortKeyOf(settings),
                                                  place, kept, progress);
        nothingRemoved();
        break;
      case OperationKind::ShuffleLines:
        // Seeded as the job seeds: from the clock, afresh each run.
        seedRandom();
        outcome = spill::shuffleBeyondMemory(file, path, told, drawPosition, place, kept, progress);
        nothingRemoved();
        break;
      case OperationKind::AppendBlankLines:
        outcome =
            spill::appendBlankBeyondMemory(file, told, *blankChange(settings), kept, progress);
        nothingRemoved();
        break;
      default:
        outcome = spill::dedupeBeyondMemory(file, path, told, dedupeKeyOf(settings), place, kept,
                                            removed, progress);
        break;
    }
  }
  console.endPhase();

  switch (outcome.kind) {
    case spill::SpillOutcome::Kind::Done:
    case spill::SpillOutcome::Kind::CompareFailed:
    case spill::SpillOutcome::Kind::Refused:
      break;
    case spill::SpillOutcome::Kind::ReadFailed:
      announce(importJob, readFailure(path, outcome.read));
      return kExitFileError;
    case spill::SpillOutcome::Kind::OutputFailed:
      return kOutputFailed;
    case spill::SpillOutcome::Kind::SpillFailed:
    case spill::SpillOutcome::Kind::InputChanged:
    case spill::SpillOutcome::Kind::OverBudget:
      console.error(utf8(outcome.message));
      return kExitFileError;
  }
  const JobOutcome imported =
      announce(importJob, importedOutcome(outcome.read.lines, outcome.read));
  if (imported.kind == OutcomeKind::Warned && request.quiet)
    console.warning(utf8(imported.message));
  Job step(state, stepHost, entry.steps.frame);
  // The window says nothing of text it cannot encode: the batch tool does.
  if (unencodable) {
    console.error(utf8(unencodableTextMessage()));
    return kExitRefused;
  }
  if (refusal) return closeStep(step, *refusal, request.quiet, console);
  switch (entry.kind) {
    case OperationKind::RemoveDuplicates:
    case OperationKind::RemoveDuplicatesByColumn:
      return closeStep(step, JobOutcome::done(duplicatesRemovedMessage(int32_t(outcome.removed))),
                       request.quiet, console);
    case OperationKind::SubtractFile:
    case OperationKind::SubtractFileByColumn: {
      if (outcome.kind == spill::SpillOutcome::Kind::CompareFailed)
        return closeStep(step, readFailure(subtractKeyOf(settings).comparePath, outcome.compared),
                         request.quiet, console);
      const Text message =
          removalMessage(int32_t(outcome.removed)) + stoppedEarlyNote(outcome.compared);
      return closeStep(step,
                       outcome.compared.kind == ReadOutcome::Kind::StoppedEarly
                           ? JobOutcome::warned(message)
                           : JobOutcome::done(message),
                       request.quiet, console);
    }
    case OperationKind::AppendBlankLines:
      if (outcome.kind == spill::SpillOutcome::Kind::Refused) {
        return closeStep(
            step,
            *blankChange(settings) < 0
                ? JobOutcome::refusedSilently(gbk("注意：要去掉的行数多于现有的行数！"))
                : JobOutcome::refused(gbk("注意：行数太多，超出了最多 ") +
                                      numberToText(LineList::kMaxLines) + gbk(" 行！")),
            request.quiet, console);
      }
      return closeStep(step, JobOutcome::done(), request.quiet, console);
    default:
      return closeStep(step, JobOutcome::done(), request.quiet, console);
  }
}

}  // namespace quorvan::cli
