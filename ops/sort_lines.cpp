#include "ops/sort_lines.h"

#include "core/fast_sort.h"
#include "core/job_frame.h"

namespace quorvan {

JobOutcome SortLines(Job& job) {
  openJobFrame(job);
  const bool descending = job.host.isChecked(kDescendingBoxName);
  // Equal whole lines are identical bytes, so any correct sort gives the engine's result.
  sortTexts(job.store.workingLines.handles(), descending, job.store.progressPercent, 0, 100);
  closeJobFrame(job);
  return JobOutcome::done();
}

}  // namespace quorvan
