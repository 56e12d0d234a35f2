#pragma once
// The job frame: the fixed steps around every job, in the order the window must see them. The
// runner (core/job_runner.h) takes them; a body never does.
#include "core/job.h"

namespace quorvan {

// Form names of the five frame controls, in the order the frame disables and enables them.
inline constexpr std::string_view kImportButton = "按钮1";
inline constexpr std::string_view kExportButton = "按钮2";
inline constexpr std::string_view kStartButton = "按钮3";
inline constexpr std::string_view kRemovedLinesButton = "按钮5";
inline constexpr std::string_view kOperationGroup = "分组框1";
inline constexpr std::string_view kSettingsTabs = "选择夹2";

// Disables the five controls, sets progress to 0, and empties the list view (unless the job
// only reads the lines).
void openJobFrame(Job& job, bool clearList = true);
// Sets progress to 100, restores the list view's row count (unless the job never emptied
// it), and enables the five controls when no other job holds them.
void closeJobFrame(Job& job, bool restoreCount = true);
// Shows the outcome's message (unless it is empty or a silent refusal), with the icon its kind
// calls for, and returns the outcome: the runner's last step, after the frame is closed.
JobOutcome announce(Job& job, JobOutcome outcome);
// "注意：内存不足，数据未改变！"
const Text& outOfMemoryMessage();

// Puts the bar at `percent` at once, between the steps of a job: the job's progress value
// (LineStore::progress), which the window and the batch tool show, and a call that has the host
// show that value now instead of at its next look.
void setJobProgress(Job& job, int32_t percent);

// The lighter frame of import, export and the removed-lines write: the three file buttons.
void openFileFrame(Job& job);
void closeFileFrame(Job& job);
// For a job that ends before opening its frame: gives back the controls that startJob took.
// Call it before showing a message, so the window is usable while the message is open.
void leaveWithoutFrame(Job& job);

}  // namespace quorvan
