#pragma once
// The batch tool's run of a chain made only of steps that change or remove lines one at a
// time: read, changed and written block by block in bounded memory, from a file or standard
// input to a file or standard output.
#include <functional>
#include <memory>
#include <span>

#include "cli/batch_request.h"
#include "cli/console.h"
#include "cli/headless_host.h"
#include "core/engine_state.h"
#include "core/text.h"
#include "spill/beyond_memory.h"

namespace quorvan::cli {

// Whether every step of the request works line by line: a merge adds its files after the
// lines, a split writes what passes it. Not when a merge follows a step that removes lines:
// merged into no lines, a file brings its own encoding, which the lines removed before would
// have to take after they were written.
bool streamsLineByLine(const BatchRequest& request);

// Before a split writes its parts, for `lines` lines: the checks of the run in memory (a status
// of 0 or more ends the run with it).
using BeforeSplit = std::function<int(JobHost& splitHost, int32_t lines)>;

// Runs the request's steps over its input as a stream, with the bytes, the messages and the
// exit status of the run in memory; the messages come once the input has ended, since the
// import's count is known only then. `inputName` names the input in messages. Merged files
// and split's lines wait in the temporary folder. Returns the exit status, or kOutputFailed
// (cli/beyond_memory.h) when an output could not be written. `kept` is null when the last
// step writes its own files.
int runStreamed(const BatchRequest& request, TextView inputName,
                std::span<const std::unique_ptr<HeadlessHost>> stepHosts, HeadlessHost& host,
                EngineState& state, Console& console, spill::LineOutput* kept,
                spill::LineOutput* removed, const BeforeSplit& beforeSplit);

}  // namespace quorvan::cli
