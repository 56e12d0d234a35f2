#pragma once
// The operations that change or remove lines one at a time, as steps of a stream: each step
// calls the very per-line function its job body calls, so the two ways cannot drift apart.
#include <cstdint>
#include <memory>

#include "core/operation_descriptor.h"
#include "spill/line_stream.h"

namespace quorvan {

// Whether its job replaces the removed lines.
bool removesLines(OperationKind kind);

// The step of `operation` (one whose descriptor says it works line by line), its settings
// struct read from `job.host` and checked through its descriptor, for lines in
// `job.store.encoding`; nothing when its job refuses those settings, and then `refusal` holds
// how the job ends (nothing changed).
std::unique_ptr<spill::LineStep> makeLineStep(const OperationDescriptor& operation, Job& job,
                                              JobOutcome& refusal);

// How the job ends once it removed `removed` lines: the closing message of its body.
JobOutcome lineStepClosing(const OperationDescriptor& operation, int64_t removed);

}  // namespace quorvan
