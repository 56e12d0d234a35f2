/*
 * Drives a job through its optional before-check, frame opening, body, frame closing and announce.
 * RunningOnHost brackets the whole run with jobBegins and jobEnds. A std::bad_alloc thrown from
 * any step clears the comparison scratch lists, closes whatever frame the job has and announces
 * the out-of-memory outcome. startJob takes the gate and disables controls on the calling thread,
 * then runs runJob on a detached worker. dispatchOperation picks the operation and runs frameless
 * ones inline. endNowIfAJobRuns ends the process whenever the gate is not idle.
 */
#include "core/job_runner.h"

#include <new>
#include <optional>
#include <utility>

#include "core/data_texts.h"
#include "core/job_frame.h"
#include "core/worker_thread.h"
#include "platform/interrupts.h"

namespace quorvan {

namespace {

void openFrame(Job& job, const JobSteps& steps) {
  // ClearBeforeControls empties the list view before the controls are disabled. Clear does it
  // after, and only when a frame is opened. openJobFrame gets false so that it never clears the
  // list itself.
  if (steps.list == ListOnOpen::ClearBeforeControls) job.emptyListView();
  switch (steps.frame) {
    case FrameKind::Job:
      openJobFrame(job, false);
      break;
    case FrameKind::File:
      openFileFrame(job);
      break;
    case FrameKind::None:
      break;
  }
  if (steps.list == ListOnOpen::Clear && steps.frame != FrameKind::None) job.emptyListView();
}

void closeFrame(Job& job, const JobSteps& steps) {
  if (steps.frame == FrameKind::Job)
    closeJobFrame(job, steps.count == CountOnClose::Restore || job.listEmptied());
  if (steps.frame == FrameKind::File) closeFileFrame(job);
}

// Counts the job as running on its host from its first step to its last touch of the host.
class RunningOnHost {
 public:
  // Declared first in runJob, so jobEnds runs only after announce has returned.
  explicit RunningOnHost(JobHost& host) : host_(host) { host_.jobBegins(); }
  ~RunningOnHost() { host_.jobEnds(); }
  RunningOnHost(const RunningOnHost&) = delete;
  RunningOnHost& operator=(const RunningOnHost&) = delete;

 private:
  JobHost& host_;
};

}  // namespace

JobOutcome runJob(Job& job, const JobSteps& steps) {
  RunningOnHost running(job.host);
  try {
    if (steps.before) {
      // A value from before means stop without opening a frame. The controls are given back before
      // the message, so the window is usable while it is open.
      if (std::optional<JobOutcome> stop = steps.before(job)) {
        leaveWithoutFrame(job);
        return announce(job, std::move(*stop));
      }
    }
    openFrame(job, steps);
    JobOutcome outcome = steps.body(job);
    closeFrame(job, steps);
    return announce(job, std::move(outcome));
  } catch (const std::bad_alloc&) {
    // Scratch lists of the comparison jobs: a job that stopped halfway leaves none behind.
    job.state.compareList.clear();
    job.state.sourceKeys.clear();
    // The File and None cases do not pass through closeJobFrame, so they set the row count here
    // themselves. closeJobFrame restores it by default.
    job.store.setProgress(100);
    switch (job.frame()) {
      case FrameKind::Job:
        closeJobFrame(job);
        break;
      case FrameKind::File:
        setJobProgress(job, 100);
        job.host.setItemCount(job.store.workingLines.count());
        closeFileFrame(job);
        break;
      case FrameKind::None:
        job.host.setItemCount(job.store.workingLines.count());
        break;
    }
    return announce(job, JobOutcome::outOfMemory(outOfMemoryMessage()));
  }
}

bool startJob(EngineState& state, JobHost& host, const JobSteps& steps) {
  // Both the check and the acquire run on the window thread, so no other start can come between
  // them.
  if (state.gate.busy()) return false;
  state.gate.acquire();
  disableForStart(host, steps.frame);
  state.gate.threadStarting();
  // steps is copied into the thread. state and host are captured by reference and must outlive the
  // job.
  bool started = WorkerThread::startDetached([&state, &host, steps] {
    {
      Job job(state, host, steps.frame, true);
      runJob(job, steps);
    }
    // The inner scope ends first, so the Job is destroyed before the gate is told the thread is
    // done.
    state.gate.threadDone();  // the last touch of the state
  });
  // A failed start undoes threadStarting and gives back the controls that disableForStart took.
  if (!started) {
    state.gate.threadDone();
    Job job(state, host, steps.frame, true);
    leaveWithoutFrame(job);
  }
  return started;
}

void dispatchOperation(EngineState& state, JobHost& host,
                       std::span<const OperationDescriptor* const> table) {
  if (state.gate.busy()) return;
  for (const OperationDescriptor* operation : table) {
    const OperationDescriptor& entry = *operation;
    // Only the first checked radio button in table order runs.
    if (!host.isChecked(entry.radio.formName)) continue;
    // A data text that cannot be written in the store's encoding stops the dispatch with an error
    // message.
    if (!dataTextsFit(host, entry, state.store.encoding)) {
      host.showMessage(unencodableTextMessage(), MessageIcon::Error);
      return;
    }
    if (entry.steps.frame == FrameKind::None) {
      // A frameless operation runs at once on the window thread, without taking the gate.
      Job job(state, host, FrameKind::None);
      runJob(job, entry.steps);
    } else {
      startJob(state, host, entry.steps);
    }
    return;
  }
  // Reached only when no radio button in the table is checked.
  host.showMessage(gbk("请选择操作！"), MessageIcon::Information);
}

void endNowIfAJobRuns(const EngineState& state, int status) {
  if (!state.gate.idle()) platform::endRemovingTemporaries(status);
}

}  // namespace quorvan
