#pragma once
// Runs larger than the memory budget: which way a run goes, and the run of a lone step through
// temporary files.
#include <cstdint>
#include <memory>
#include <span>

#include "cli/batch_request.h"
#include "cli/console.h"
#include "cli/headless_host.h"
#include "core/engine_state.h"
#include "spill/beyond_memory.h"

namespace quorvan::cli {

struct MemoryPlan {
  enum class Route {
    InMemory,  // as always: the whole file in memory
    Spill,     // a lone step that can go through temporary files
    Stream,    // steps that work line by line, block by block (cli/stream_run.h)
    Refuse,    // too large, and no way beyond memory: refused before any work
  };
  Route route = Route::InMemory;
  uint64_t needed = 0;  // the in-memory peak, estimated from the file's size and lines
  uint64_t budget = 0;
  // Refuse: a step that could spill but must keep more a line in memory than the budget holds
  // (the order of a column sort, a comparison by column, a shuffle), said instead (GBK).
  Text orderRefusal;
};

// The way of the run. Steps that all work line by line stream, whatever the input; any other
// run goes in memory when its estimated peak fits the budget (-S, or what the machine can give
// now) or the input's size is not known beforehand (a pipe).
// `stepHosts`: each step's controls.
MemoryPlan planMemory(const BatchRequest& request,
                      std::span<const std::unique_ptr<HeadlessHost>> stepHosts);

// For tests: whether runs that could stream do (off: they go in memory, as before streaming).
void setStreamingForTesting(bool on);

// "注意：内存不足：..." naming what the run needs and the budget (UTF-8).
std::string overBudgetMessage(const MemoryPlan& plan);

// The folder for temporary files: -T, else $TMPDIR, else /tmp.
spill::SpillPlace placeOf(const BatchRequest& request, uint64_t budget);

// The status runBeyondMemory returns when an output could not be written: the caller says why.
inline constexpr int kOutputFailed = -2;

// Runs the request's one step (dedupe, sort, subtract, column sort, shuffle or blank lines,
// whole line or by column) through temporary files in
// the request's temporary folder, with the messages the in-memory run gives, writing to `kept`
// and `removed` (may be null). Returns the exit status, or kOutputFailed.
int runBeyondMemory(const BatchRequest& request, const MemoryPlan& plan, HeadlessHost& stepHost,
                    HeadlessHost& host, EngineState& state, Console& console,
                    spill::LineOutput& kept, spill::LineOutput* removed);

}  // namespace quorvan::cli
