#pragma once
// The batch tool's run of a chain made only of steps that change or remove lines one at a
// time: read, changed and written block by block in bounded memory, from a file or standard
// input to a file or standard output.
#include <memory>
#include <span>

#include "cli/batch_request.h"
#include "cli/console.h"
#include "cli/headless_host.h"
#include "core/engine_state.h"
#include "core/text.h"
#include "spill/beyond_memory.h"

namespace quorvan::cli {

// Whether every step of the request works line by line.
bool streamsLineByLine(const BatchRequest& request);

// Runs the request's steps over its input as a stream, with the bytes, the messages and the
// exit status of the run in memory; the messages come once the input has ended, since the
// import's count is known only then. `inputName` names the input in messages. Returns the exit
// status, or kOutputFailed (cli/beyond_memory.h) when an output could not be written.
int runStreamed(const BatchRequest& request, TextView inputName,
                std::span<const std::unique_ptr<HeadlessHost>> stepHosts, HeadlessHost& host,
                EngineState& state, Console& console, spill::LineOutput& kept,
                spill::LineOutput* removed);

}  // namespace quorvan::cli
