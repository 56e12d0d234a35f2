#pragma once
// The window's refusal of a step that would not fit in memory: the estimate of its peak (the
// batch tool's) against what the machine can give now (the batch tool's budget), made before
// the step changes anything. Past that point the kernel would end the program, lines and all.
#include <QString>
#include <optional>

#include "core/job_host.h"
#include "core/line_store.h"
#include "core/operation_descriptor.h"

namespace quorvan::ui {

// The refusal of importing the file at `path` (GBK), or nothing when it fits, or when its size
// cannot be known beforehand (the import then says what is wrong with it).
std::optional<QString> importRefusal(TextView path);

// The refusal of running `operation` on the store's working lines, with the files it reads
// (merged or compared) as the host's boxes name them; or nothing when it fits.
std::optional<QString> operationRefusal(const OperationDescriptor& operation,
                                        const LineStore& store, JobHost& host);

}  // namespace quorvan::ui
