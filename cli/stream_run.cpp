#include "cli/stream_run.h"

#include <optional>
#include <vector>

#include "cli/beyond_memory.h"
#include "cli/command_line.h"
#include "cli/step_report.h"
#include "core/data_texts.h"
#include "core/job_frame.h"
#include "io/file_messages.h"
#include "ops/line_steps.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "spill/line_stream.h"

namespace quorvan::cli {
namespace {

std::string utf8(TextView gbkText) { return platform::gbkToUtf8Lossy(gbkText); }

// The steps built for the input's encoding, up to the first that refuses its settings.
struct Chain {
  std::vector<std::unique_ptr<spill::LineStep>> owned;
  std::vector<spill::LineStep*> steps;
  size_t removedFrom = SIZE_MAX;  // the last step that removes lines: --removed gets its lines
  std::optional<JobOutcome> refusal;
  bool unencodable = false;  // the refusal: a data text has no form in the lines' encoding
};

Chain buildChain(const BatchRequest& request,
                 std::span<const std::unique_ptr<HeadlessHost>> stepHosts, EngineState& state) {
  Chain chain;
  for (size_t i = 0; i < request.steps.size(); ++i) {
    const OperationDescriptor& entry = *request.steps[i].operation;
    if (!dataTextsFit(*stepHosts[i], entry, state.store.encoding)) {
      chain.refusal = JobOutcome::refused(unencodableTextMessage());
      chain.unencodable = true;
      break;
    }
    Job job(state, *stepHosts[i], entry.steps.frame);
    JobOutcome refusal;
    std::unique_ptr<spill::LineStep> step = makeLineStep(entry, job, refusal);
    if (!step) {
      chain.refusal = std::move(refusal);
      break;
    }
    if (removesLines(entry.kind)) chain.removedFrom = i;
    chain.steps.push_back(step.get());
    chain.owned.push_back(std::move(step));
  }
  return chain;
}

}  // namespace

bool streamsLineByLine(const BatchRequest& request) {
  for (const BatchStep& step : request.steps) {
    if (!worksLineByLine(step.operation->kind)) return false;
  }
  return !request.steps.empty();
}

int runStreamed(const BatchRequest& request, TextView inputName,
                std::span<const std::unique_ptr<HeadlessHost>> stepHosts, HeadlessHost& host,
                EngineState& state, Console& console, spill::LineOutput& kept,
                spill::LineOutput* removed) {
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

  // Settings are checked before any line is written; a step that refuses them ends the run
  // there, after the steps before it, as in memory: those are walked for their counts only.
  Chain chain = buildChain(request, stepHosts, state);
  const bool refused = chain.refusal.has_value();
  state.store.setProgress(0);
  console.beginPhase(request.steps.back().operation->radio.caption, state.store.progressPercent);
  const spill::StreamOutcome outcome =
      stream.run(chain.steps, chain.removedFrom, refused ? nullptr : &kept,
                 refused ? nullptr : removed, state.store.progressPercent);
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
    Job job(state, *stepHosts[i], request.steps[i].operation->steps.frame);
    const JobOutcome closing =
        announce(job, lineStepClosing(*request.steps[i].operation, outcome.removed[i]));
    if (const int status = reportStep(closing, request.quiet, console); status != kExitRan)
      return status;
  }
  if (!refused) return kExitRan;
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
