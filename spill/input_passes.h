#pragma once
// Reading a file more than once, block by block, with the lines that import finds in it.
#include <cstdint>
#include <string>

#include "io/counted_reading.h"
#include "platform/files.h"

namespace quorvan::spill {

// The encoding to read the file in block by block, so that its lines are those import finds
// reading it whole: under "auto" a file is UTF-8 only when all of it is valid UTF-8 holding a
// multi-byte sequence (or it starts with the byte order mark), which the first block cannot
// tell. Leaves the file at its start; false (`reason` set) on a read error.
bool wholeFileEncoding(platform::InputFile& file, EncodingChoice choice, EncodingChoice& told,
                       std::string& reason);

// Every non-empty line of the file from its start, in `told`'s encoding: onLine(line).
template <class OnLine>
ReadOutcome walkLines(platform::InputFile& file, EncodingChoice told, OnLine&& onLine) {
  int64_t lines = 0;
  ReadOutcome outcome =
      walkCountedLines(file, LineReader::kDefaultBlock, ReadEncoding{told, std::nullopt},
                       [&](TextView line, double) {
                         ++lines;
                         onLine(line);
                         return true;
                       });
  outcome.lines = int32_t(std::min<int64_t>(lines, INT32_MAX));
  return outcome;
}

}  // namespace quorvan::spill
