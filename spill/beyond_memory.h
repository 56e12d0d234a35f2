#pragma once
// Dedupe and sort of a file larger than the memory budget, through temporary files, with the
// bytes of the in-memory operations.
//
// Both read a regular file with the import's line rules (its encoding told from the whole file,
// as import tells it), write what they need into spill files in the place's folder, and write
// the result line by line to outputs. Memory stays near the budget, past the longest line.
// Call from one thread; the outputs are called on it.
#include <atomic>
#include <cstdint>

#include "core/encoding.h"
#include "io/counted_reading.h"
#include "platform/files.h"
#include "spill/spill_file.h"

namespace quorvan::spill {

// Where result lines go, in order.
class LineOutput {
 public:
  virtual ~LineOutput() = default;
  // Before the first line, even when there is none: the UTF-8 byte order mark when the input
  // had one.
  virtual bool begin(bool byteOrderMark) = 0;
  virtual bool line(TextView text) = 0;
};

struct SpillOutcome {
  enum class Kind {
    Done,
    ReadFailed,    // `read` says why
    SpillFailed,   // the temporary folder: `message`
    OutputFailed,  // an output returned false
    InputChanged,  // the file read again was not the file read first: `message`
  };
  Kind kind = Kind::Done;
  ReadOutcome read;     // the input as the first pass read it: its lines, encoding, early stop
  int64_t removed = 0;  // dedupe: lines sent to `removed`
  Text message;         // GBK
};

// The key a dedupe compares: the whole line, or one column cut by the delimiter (given in both
// encodings, since the file's is known only once it is read).
struct DedupeKey {
  int32_t column = 0;  // 0: the whole line
  Text gbkDelimiter;
  Text utf8Delimiter;
};

// The first line of each key stays, every later one goes to `removed` (may be null); both keep
// the file's order. Lines whose key is empty stay. Hash partitions of (line number, key) by a
// seeded 64-bit hash, each deduplicated through a table of its distinct keys (texts compared in
// full), repeats marked in a bitmap of one bit a line; a partition whose distinct keys outgrow
// the budget is split again under a new seed. `path` names the file in messages.
SpillOutcome dedupeBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                const DedupeKey& key, const SpillPlace& place, LineOutput& kept,
                                LineOutput* removed, std::atomic<int32_t>& progress);

// The lines in compareText order (descending: the reverse): runs sized to the budget, sorted
// as in memory, then merged through a tree of losers (ties by run, so the order is the stable
// one), in cascades when more runs than open files are allowed.
SpillOutcome sortBeyondMemory(platform::InputFile& file, EncodingChoice choice, bool descending,
                              const SpillPlace& place, LineOutput& sorted,
                              std::atomic<int32_t>& progress);

}  // namespace quorvan::spill
