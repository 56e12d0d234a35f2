#pragma once
// What the batch tool says when a step ends, and the exit status that step calls for, the same
// whether the run went in memory, streamed or through temporary files.
#include "cli/console.h"
#include "core/job_outcome.h"

namespace quorvan::cli {

// The exit status a step's outcome calls for (kExitRan: the run goes on).
int exitStatusOf(const JobOutcome& outcome);

// Says what the window would have shown: a refusal it makes without a word, and the warning
// that -q would otherwise hide. Returns exitStatusOf(outcome).
int reportStep(const JobOutcome& outcome, bool quiet, Console& console);

}  // namespace quorvan::cli
