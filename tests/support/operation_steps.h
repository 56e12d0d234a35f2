#pragma once
// The steps an operation's body runs in, found from the body: tests that name a body run it as
// the window does, frame and closing message included.
#include "core/job_runner.h"
#include "ops/operation_table.h"

namespace quorvan::testing {

inline const JobSteps& stepsOf(JobBody body) {
  for (const OperationDescriptor* operation : operationTable()) {
    if (operation->steps.body == body) return operation->steps;
  }
  static const JobSteps none{};
  return none;  // not an operation's body: the test fails on the null body
}

// Runs the operation whose body is `body`, as the window runs it.
inline JobOutcome runOperation(Job& job, JobBody body) { return runJob(job, stepsOf(body)); }

}  // namespace quorvan::testing
