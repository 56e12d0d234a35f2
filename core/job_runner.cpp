#include "core/job_runner.h"

#include <new>

#include "core/data_texts.h"
#include "core/job_frame.h"
#include "core/worker_thread.h"
#include "platform/interrupts.h"

namespace quorvan {

JobOutcome runJobBody(Job& job, JobBody body) {
  try {
    return body(job);
  } catch (const std::bad_alloc&) {
    // Scratch lists of the comparison jobs: a job that stopped halfway leaves none behind.
    job.state.compareList.clear();
    job.state.sourceKeys.clear();
    job.store.setProgress(100);
    switch (job.frame()) {
      case FrameKind::Job:
        closeJobFrame(job);
        break;
      case FrameKind::File:
        job.host.setProgressBar(100);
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

bool startJob(EngineState& state, JobHost& host, JobBody body, FrameKind frame) {
  if (state.gate.busy()) return false;
  state.gate.acquire();
  disableForStart(host, frame);
  state.gate.threadStarting();
  bool started = WorkerThread::startDetached([&state, &host, body, frame] {
    {
      Job job(state, host, frame, true);
      runJobBody(job, body);
      leaveWithoutFrame(job);  // a body that stopped before its frame gives the controls back
    }
    state.gate.threadDone();  // the last touch of the state
  });
  if (!started) {
    state.gate.threadDone();
    Job job(state, host, frame, true);
    leaveWithoutFrame(job);
  }
  return started;
}

void dispatchOperation(EngineState& state, JobHost& host,
                       std::span<const OperationDescriptor* const> table) {
  if (state.gate.busy()) return;
  for (const OperationDescriptor* operation : table) {
    const OperationDescriptor& entry = *operation;
    if (!host.isChecked(entry.radio.formName)) continue;
    if (!dataTextsFit(host, entry, state.store.encoding)) {
      host.showMessage(unencodableTextMessage(), MessageIcon::Error);
      return;
    }
    if (entry.frame == FrameKind::None) {
      Job job(state, host, FrameKind::None);
      runJobBody(job, entry.body);
    } else {
      startJob(state, host, entry.body, entry.frame);
    }
    return;
  }
  host.showMessage(gbk("请选择操作！"), MessageIcon::Information);
}

void endNowIfAJobRuns(const EngineState& state, int status) {
  if (!state.gate.idle()) platform::endRemovingTemporaries(status);
}

}  // namespace quorvan
