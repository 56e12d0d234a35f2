#pragma once
// BatchRequest: one run of the batch tool, as the command line asks for it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/control_values.h"
#include "core/encoding.h"
#include "core/operation_descriptor.h"
#include "core/text.h"

namespace quorvan::cli {

// One operation of a run, as "开始处理" runs it with these settings.
struct BatchStep {
  const OperationDescriptor* operation = nullptr;
  // Its panel's controls as its options and --set left them, a later setting winning; each
  // step starts from empty controls. The operation's settings reader reads them.
  ControlValues controls;
};

struct BatchRequest {
  // In the order they run, each on the lines the one before left; at least one.
  std::vector<BatchStep> steps;
  std::optional<Text> input;    // the system's bytes; nothing: standard input
  std::optional<Text> output;   // the system's bytes; nothing: standard output
  std::optional<Text> removed;  // the removed lines' file, the system's bytes; nothing: not written
  // `--removed -`: the removed lines go to standard output, which the result then leaves free.
  bool removedToStandardOutput = false;
  EncodingChoice encoding = EncodingChoice::Auto;  // of the input, and so of what is written
  bool quiet = false;
  std::optional<bool> progress;         // nothing: shown when standard error is a terminal
  std::optional<uint64_t> memory;       // bytes; nothing: what the machine can give now
  std::optional<Text> temporaryFolder;  // the system's bytes; nothing: $TMPDIR, else /tmp
};

}  // namespace quorvan::cli
