/*
 * Disables and re-enables groups of window controls around a job, moves its progress to 0 and then
 * 100, and shows its closing message. The job frame covers all five controls in kJobControls; the
 * file frame covers only the three file buttons. A close step re-enables controls only when
 * Job::releaseControls reports that the gate was let go. announce comes last and swallows
 * std::bad_alloc from the host, so the outcome is always returned.
 */
#include "core/job_frame.h"

#include <new>

namespace quorvan {
namespace {

// kRemovedLinesButton is in neither list, so no frame disables or enables it.
constexpr std::string_view kJobControls[] = {kImportButton, kExportButton, kStartButton,
                                             kOperationGroup, kSettingsTabs};
constexpr std::string_view kFileControls[] = {kImportButton, kExportButton, kStartButton};

void setAll(JobHost& host, std::span<const std::string_view> controls, bool enabled) {
  for (auto control : controls) host.setEnabled(control, enabled);
}

}  // namespace

// Returns true when the job never held the gate. holdsGate_ is cleared before the release, so a
// second call cannot release twice. Callers enable controls only on a true result.
bool Job::releaseControls() {
  if (!holdsGate_) return true;
  holdsGate_ = false;
  return state.gate.release();
}

void openJobFrame(Job& job, bool clearList) {
  setAll(job.host, kJobControls, false);
  setJobProgress(job, 0);
  if (clearList) job.host.clearItems();
}

JobOutcome announce(Job& job, JobOutcome outcome) {
  // An empty message or a refusedSilently outcome shows nothing here.
  if (outcome.shown && !outcome.message.empty()) {
    try {
      // A Done or Warned outcome with a folder gets the written-file message. Otherwise Done and
      // Warned show the information icon, and Refused, FileFailed and OutOfMemory show the error
      // icon.
      if (outcome.ran() && !outcome.folder.empty()) {
        job.host.showWrittenFileMessage(outcome.message, outcome.folder);
      } else {
        job.host.showMessage(outcome.message,
                             outcome.ran() ? MessageIcon::Information : MessageIcon::Error);
      }
    } catch (const std::bad_alloc&) {
      // The job's work stands; only its word to the user is lost.
    }
  }
  return outcome;
}

// Built once, on the first call, as a function-local static.
const Text& outOfMemoryMessage() {
  static const Text message = gbk("注意：内存不足，数据未改变！");
  return message;
}

void setJobProgress(Job& job, int32_t percent) {
  job.store.setProgress(percent);
  job.host.setProgressBar(percent);
}

void closeJobFrame(Job& job, bool restoreCount) {
  setJobProgress(job, 100);
  if (restoreCount) job.host.setItemCount(job.store.workingLines.count());
  // Progress and the row count are set before the controls come back.
  if (job.releaseControls()) setAll(job.host, kJobControls, true);
}

void openFileFrame(Job& job) {
  setAll(job.host, kFileControls, false);
  setJobProgress(job, 0);
}

void closeFileFrame(Job& job) {
  if (job.releaseControls()) setAll(job.host, kFileControls, true);
}

void leaveWithoutFrame(Job& job) {
  // Nothing is given back unless the job still holds the controls and the release succeeds. A
  // FrameKind::None job enables nothing.
  if (!job.holdsControls()) return;
  if (!job.releaseControls()) return;
  if (job.frame() == FrameKind::Job) setAll(job.host, kJobControls, true);
  if (job.frame() == FrameKind::File) setAll(job.host, kFileControls, true);
}

void disableForStart(JobHost& host, FrameKind frame) {
  if (frame == FrameKind::Job) setAll(host, kJobControls, false);
  if (frame == FrameKind::File) setAll(host, kFileControls, false);
}

}  // namespace quorvan
