#pragma once
// What a step needs in memory at its peak, estimated before it runs: the window refuses a step
// that would not fit, and the batch tool takes another way. Linux overcommits, so running short
// seldom shows as an allocation error; the kernel's OOM killer ends the process instead, and
// the window would take the user's lines with it.
//
// The costs per operation were measured (peak resident size under /usr/bin/time) on a million
// lines of 13 and of 43 bytes, and rounded up: a bytes-per-line part (handles, tables, keys)
// and, for operations that give lines new texts, the texts once more.
#include <cstdint>
#include <string_view>

#include "core/line_list.h"
#include "core/operation_descriptor.h"
#include "platform/files.h"

namespace quorvan {

struct LinesSize {
  uint64_t bytes = 0;  // of the texts
  uint64_t lines = 0;
};

// An import's peak: the file in one block and a handle a line.
uint64_t importNeeds(LinesSize file);
// The peak of `operation` beyond the lines it works on (`lines`, already in memory), from its
// descriptor's cost; `read` is what the files it reads hold together (those merged, or the
// comparison file).
uint64_t operationNeeds(const OperationDescriptor& operation, LinesSize lines, LinesSize read = {});

// The bytes and the estimated lines of a regular file, from the share of line ends in its first
// megabyte; reads from where the file stands (just opened: its start).
LinesSize fileLinesSize(platform::InputFile& file);
// The most lines a file of `bytes` bytes can hold (empty lines are dropped: two bytes a line),
// for a bound that needs no reading.
inline LinesSize mostLinesIn(uint64_t bytes) { return {bytes, bytes / 2}; }
// The bytes of the texts of `lines` and their count (the texts are not touched).
LinesSize linesSizeOf(const LineList& lines);

}  // namespace quorvan
