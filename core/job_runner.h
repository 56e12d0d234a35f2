#pragma once
// Starting jobs: the handlers of "开始处理", "导入", "导出" and "显示上一次被剔除数据".
#include <span>

#include "core/operation_descriptor.h"

namespace quorvan {

// Runs a job's steps and returns how it ended: the check before the frame (a refusal gives the
// controls back before its message), the frame opened, the body, the frame closed, the closing
// message. The one place where running out of memory is caught for every job: the bodies change
// the lines only once they hold all the memory the change needs, so the frame is closed, the
// lines are shown as they were, and the user is told.
JobOutcome runJob(Job& job, const JobSteps& steps);

// Called on the window thread. Refused (false) while another job holds the controls. Otherwise
// the controls of the job's frame are disabled before its thread starts, so a second press
// cannot start a second job; the steps then run on a new detached thread.
bool startJob(EngineState& state, JobHost& host, const JobSteps& steps);

// Disables the controls that a job of this frame holds (the first step of startJob).
void disableForStart(JobHost& host, FrameKind frame);

// The click handler of "开始处理": runs the operation of the first checked radio button in
// table order, on the window thread for FrameKind::None, else through startJob; shows
// "请选择操作！" when none is checked. Does nothing while a job holds the controls.
void dispatchOperation(EngineState& state, JobHost& host,
                       std::span<const OperationDescriptor* const> table);

// Called as the program ends. When a job still runs, the process ends at once with `status`
// instead of waiting for it: the job's temporary files go and nothing it was writing is
// published (a group of files already being published is published whole first); the working
// lines go with the process. Returns when no job runs.
void endNowIfAJobRuns(const EngineState& state, int status);

}  // namespace quorvan
