#include "ui/tracked_jobs.h"

#include <array>
#include <utility>

#include "core/job_frame.h"
#include "core/job_runner.h"
#include "ops/operation_table.h"
#include "ui/window_host.h"

namespace quorvan::ui {
namespace {

template <JobBody (*bodyOf)(size_t), size_t index>
JobOutcome trackedBody(Job& job) {
  WindowHost::JobScope running(job.host);
  // Out of memory is met inside the scope too: its message still reaches the window.
  JobOutcome outcome = runJobBody(job, bodyOf(index));
  // Given back here, inside the scope: the caller's own call then finds nothing to do.
  leaveWithoutFrame(job);
  return outcome;
}

JobBody operationBody(size_t index) { return operationTable()[index]->body; }
JobBody fileJobBody(size_t index) { return fileJobTable()[index].body; }

template <JobBody (*bodyOf)(size_t), size_t... index>
constexpr std::array<JobBody, sizeof...(index)> wrapAll(std::index_sequence<index...>) {
  return {&trackedBody<bodyOf, index>...};
}

constexpr size_t kFileJobCount = 3;

// Copies of the descriptors with their bodies wrapped, and the table of them.
struct TrackedOperations {
  TrackedOperations() {
    constexpr auto bodies = wrapAll<operationBody>(std::make_index_sequence<kOperationCount>());
    for (size_t i = 0; i < copies.size(); ++i) {
      copies[i] = *operationTable()[i];
      copies[i].body = bodies[i];
      table[i] = &copies[i];
    }
  }
  std::array<OperationDescriptor, kOperationCount> copies{};
  std::array<const OperationDescriptor*, kOperationCount> table{};
};

}  // namespace

std::span<const OperationDescriptor* const> trackedOperations() {
  static const TrackedOperations tracked;
  return tracked.table;
}

JobBody trackedFileJob(size_t index) {
  static constexpr auto bodies = wrapAll<fileJobBody>(std::make_index_sequence<kFileJobCount>());
  return index < fileJobTable().size() && index < bodies.size() ? bodies[index] : nullptr;
}

}  // namespace quorvan::ui
