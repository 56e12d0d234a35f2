#include "cli/stream_run.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cli/beyond_memory.h"
#include "cli/command_line.h"
#include "cli/step_report.h"
#include "core/data_texts.h"
#include "core/job_frame.h"
#include "io/file_messages.h"
#include "io/merge_split.h"
#include "ops/line_steps.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "spill/line_stream.h"
#include "spill/merge_split_stream.h"

namespace quorvan::cli {
namespace {

std::string utf8(TextView gbkText) { return platform::gbkToUtf8Lossy(gbkText); }

bool isMerge(const BatchStep& step) { return step.operation->kind == OperationKind::MergeFiles; }
bool isSplit(const BatchStep& step) { return step.operation->kind == OperationKind::SplitExport; }

// A merge's place in the chain: the lines pass on; its files come after them all.
class PassOn final : public spill::LineStep {
 public:
  std::optional<TextView> apply(TextView line) override { return line; }
};

// The steps built for the lines' encoding, up to the first that refuses its settings.
struct Chain {
  std::vector<std::unique_ptr<spill::LineStep>> owned;
  std::vector<spill::LineStep*> steps;
  size_t removedFrom = SIZE_MAX;  // the last step that removes lines: --removed gets its lines
  std::optional<JobOutcome> refusal;
  bool unencodable = false;  // the refusal: a data text has no form in the lines' encoding
};

// The steps from `from` on, for the store's encoding; false when a split's spill file cannot
// be made (`error` says why).
bool buildFrom(Chain& chain, size_t from, const BatchRequest& request,
               std::span<const std::unique_ptr<HeadlessHost>> stepHosts, EngineState& state,
               const spill::SpillPlace& place, spill::SpillError& error) {
  chain.owned.resize(from);
  chain.steps.resize(from);
  chain.refusal.reset();
  chain.unencodable = false;
  for (size_t i = from; i < request.steps.size(); ++i) {
    const OperationDescriptor& entry = *request.steps[i].operation;
    std::unique_ptr<spill::LineStep> step;
    if (isMerge(request.steps[i])) {
      step = std::make_unique<PassOn>();
    } else if (isSplit(request.steps[i])) {
      step = spill::SplitStep::create(place, error);
      if (!step) return false;
    } else if (!dataTextsFit(*stepHosts[i], entry, state.store.encoding)) {
      chain.refusal = JobOutcome::refused(unencodableTextMessage());
      chain.unencodable = true;
      break;
    } else {
      Job job(state, *stepHosts[i], entry.steps.frame);
      JobOutcome refusal;
      step = makeLineStep(entry, job, refusal);
      if (!step) {
        chain.refusal = std::move(refusal);
        break;
      }
    }
    chain.steps.push_back(step.get());
    chain.owned.push_back(std::move(step));
  }
  chain.removedFrom = SIZE_MAX;
  for (size_t i = 0; i < chain.steps.size(); ++i) {
    if (removesLines(request.steps[i].operation->kind)) chain.removedFrom = i;
  }
  return true;
}

// What merges and splits will keep in the temporary folder, as far as is known beforehand:
// the merged files and, for a split, the lines that come to it (a pipe's size is not known).
uint64_t spilledBytes(const BatchRequest& request,
                      std::span<const std::unique_ptr<HeadlessHost>> stepHosts) {
  const auto sizeOf = [](TextView path) -> uint64_t {
    platform::InputFile file;
    if (platform::isStream(path) || !file.open(path)) return 0;
    return uint64_t(std::max<int64_t>(file.size(), 0));
  };
  uint64_t passing = request.input ? sizeOf(*request.input) : 0;
  uint64_t spilled = 0;
  for (size_t i = 0; i < request.steps.size(); ++i) {
    if (isMerge(request.steps[i])) {
      for (const Text& path : readMergeSettings(*stepHosts[i]).files) {
        const uint64_t size = sizeOf(path);
        spilled += size;
        passing += size;
      }
    } else if (isSplit(request.steps[i])) {
      spilled += passing;
    }
  }
  return spilled;
}

}  // namespace

bool streamsLineByLine(const BatchRequest& request) {
  bool removedBefore = false;
  for (const BatchStep& step : request.steps) {
    const OperationKind kind = step.operation->kind;
    if (isMerge(step) && removedBefore) return false;
    if (!step.operation->worksLineByLine && !isMerge(step) && !isSplit(step)) return false;
    removedBefore = removedBefore || removesLines(kind);
  }
  return !request.steps.empty();
}

int runStreamed(const BatchRequest& request, TextView inputName,
                std::span<const std::unique_ptr<HeadlessHost>> stepHosts, HeadlessHost& host,
                EngineState& state, Console& console, spill::LineOutput* kept,
                spill::LineOutput* removed, const BeforeSplit& beforeSplit) {
  // Refused before any reading when the temporary folder cannot take what will wait there.
  const spill::SpillPlace place = placeOf(request, 0);
  if (const uint64_t spilled = spilledBytes(request, stepHosts); spilled > 0) {
    if (const Text refusal = spill::roomRefusal(place, spilled); !refusal.empty()) {
      console.error(utf8(refusal));
      return kExitFileError;
    }
  }
  Job importJob(state, host, FrameKind::File);
  platform::InputFile file;
  bool seekable = false;
  if (request.input) {
    file.open(*request.input);
    seekable = !platform::isStream(*request.input);
  } else {
    file.openStandardInput();
  }
  spill::LineStream stream(file, request.encoding, seekable);
  if (!file.isOpen() || !stream.tellEncoding()) {
    ReadOutcome failed = stream.failure();
    if (!file.isOpen()) {
      failed.kind = ReadOutcome::Kind::Failed;
      failed.reason = file.reason();
    }
    announce(importJob, readFailure(inputName, failed));
    return kExitFileError;
  }
  state.store.encoding = stream.encoding().encoding;
  state.store.byteOrderMark = stream.encoding().byteOrderMark;
  // Split's parts are named after INPUT; standard input has no name to give them.
  state.store.lastImportedPath = request.input ? *request.input : Text();

  // Settings are checked before any line is written; a step that refuses them ends the run
  // there, after the steps before it, as in memory: those are walked for their counts only.
  spill::SpillError spillError;
  Chain chain;
  if (!buildFrom(chain, 0, request, stepHosts, state, place, spillError)) {
    console.error(utf8(cannotWriteMessage(place.shownFolder, spillError.reason)));
    return kExitFileError;
  }
  const auto outputs = [&](spill::LineOutput* output) { return chain.refusal ? nullptr : output; };
  spill::LineChain lines(chain.steps, chain.removedFrom, outputs(kept), outputs(removed));
  state.store.setProgress(0);
  console.beginPhase(request.steps.back().operation->radio.caption, state.store.progressPercent);
  spill::StreamOutcome outcome = stream.run(lines, state.store.progressPercent);

  // Then each merge's files, read whole before their lines go on through the steps after it.
  std::vector<std::optional<JobOutcome>> mergeClosings(request.steps.size());
  for (size_t m = 0; outcome.kind == spill::StreamOutcome::Kind::Done && m < lines.size(); ++m) {
    if (!isMerge(request.steps[m])) continue;
    Job job(state, *stepHosts[m], request.steps[m].operation->steps.frame);
    spill::MergeSpool spool(place);
    const Encoding before = state.store.encoding;
    mergeClosings[m] = spool.read(job, readMergeSettings(*stepHosts[m]), lines.reached()[m]);
    if (mergeClosings[m]) break;
    if (state.store.encoding != before) {
      if (!buildFrom(chain, m + 1, request, stepHosts, state, place, spillError)) {
        mergeClosings[m] =
            JobOutcome::fileFailed(cannotWriteMessage(place.shownFolder, spillError.reason),
                                   place.shownFolder, spillError.reason);
        break;
      }
      lines.replaceFrom(m + 1, std::span(chain.steps).subspan(m + 1), chain.removedFrom,
                        outputs(kept), outputs(removed));
    }
    lines.setByteOrderMark(state.store.byteOrderMark);
    if (!spool.replay([&](TextView line) { return lines.pass(line, m + 1); }, mergeClosings[m]))
      break;
    mergeClosings[m] = spool.closing();
  }
  if (outcome.kind == spill::StreamOutcome::Kind::Done) {
    if (lines.failed() == spill::LineChain::Failure::OutOfMemory) {
      outcome.kind = spill::StreamOutcome::Kind::OutOfMemory;
      outcome.failedStep = lines.failedStep();
    } else if (lines.failed() == spill::LineChain::Failure::Output || !lines.finish()) {
      outcome.kind = spill::StreamOutcome::Kind::OutputFailed;
    }
  }
  console.endPhase();

  if (outcome.kind == spill::StreamOutcome::Kind::OutputFailed) return kOutputFailed;
  if (outcome.kind == spill::StreamOutcome::Kind::OutOfMemory) {
    // Nothing is published; how far the input went is not known, so no import count is said.
    Job job(state, *stepHosts[outcome.failedStep],
            request.steps[outcome.failedStep].operation->steps.frame);
    announce(job, JobOutcome::outOfMemory(outOfMemoryMessage()));
    return kExitFileError;
  }
  if (outcome.kind == spill::StreamOutcome::Kind::ReadFailed) {
    announce(importJob, readFailure(inputName, outcome.read));
    return kExitFileError;
  }
  const JobOutcome imported =
      announce(importJob, importedOutcome(outcome.read.lines, outcome.read));
  if (imported.kind == OutcomeKind::Warned && request.quiet)
    console.warning(utf8(imported.message));

  for (size_t i = 0; i < chain.steps.size(); ++i) {
    const OperationDescriptor& entry = *request.steps[i].operation;
    Job job(state, *stepHosts[i], entry.steps.frame);
    JobOutcome closing;
    if (isMerge(request.steps[i])) {
      closing = std::move(*mergeClosings[i]);
    } else if (isSplit(request.steps[i])) {
      auto& split = static_cast<spill::SplitStep&>(*chain.steps[i]);
      const auto count = int32_t(split.count());
      if (const int status = beforeSplit(*stepHosts[i], count); status >= 0) return status;
      const SplitSettings settings = readSplitSettings(*stepHosts[i]);
      std::optional<JobOutcome> refused = checkSplitSettings(settings, count);
      closing = refused ? std::move(*refused) : split.writeParts(job, settings);
    } else {
      closing = lineStepClosing(entry, lines.removed()[i]);
    }
    if (const int status = reportStep(announce(job, std::move(closing)), request.quiet, console);
        status != kExitRan)
      return status;
  }
  if (!chain.refusal) return kExitRan;
  // The window says nothing of text it cannot encode: the batch tool does.
  if (chain.unencodable) {
    console.error(utf8(chain.refusal->message));
    return kExitRefused;
  }
  Job job(state, *stepHosts[chain.steps.size()],
          request.steps[chain.steps.size()].operation->steps.frame);
  return reportStep(announce(job, std::move(*chain.refusal)), request.quiet, console);
}

}  // namespace quorvan::cli
