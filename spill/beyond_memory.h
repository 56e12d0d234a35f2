#pragma once
// Dedupe, sort, subtraction, column sort, shuffle and blank lines of a file larger than the
// memory budget, through temporary files, with the bytes of the in-memory operations.
//
// All read a regular file with the import's line rules (its encoding told from the whole file,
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
    ReadFailed,     // `read` says why
    SpillFailed,    // the temporary folder: `message`
    OutputFailed,   // an output returned false
    InputChanged,   // the file read again was not the file read first: `message`
    CompareFailed,  // the comparison file could not be read: `compared` says why
    OverBudget,     // what must stay in memory a line does not fit the budget: `message`
    Refused,        // blank lines: more to take away (or add) than the lines allow
  };
  // The run ends here: the input could not be read (`reason`), or the temporary folder failed.
  SpillOutcome& failRead(std::string reason) {
    kind = Kind::ReadFailed;
    read.kind = ReadOutcome::Kind::Failed;
    read.reason = std::move(reason);
    return *this;
  }
  SpillOutcome& failSpill(Text why) {
    kind = Kind::SpillFailed;
    message = std::move(why);
    return *this;
  }

  Kind kind = Kind::Done;
  ReadOutcome read;      // the input as the first pass read it: its lines, encoding, early stop
  ReadOutcome compared;  // subtraction: the comparison file as it was read
  int64_t removed = 0;   // dedupe, subtraction: lines sent to `removed`
  Text message;          // GBK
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
// seeded 64-bit hash, each held whole (two at a time, on both cores) or, when larger than
// planned, read through a table of its distinct keys (texts compared in full); repeats marked
// in a bitmap of one bit a line; a partition whose distinct keys outgrow the budget is split
// again under a new seed. `path` names the file in messages.
SpillOutcome dedupeBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                const DedupeKey& key, const SpillPlace& place, LineOutput& kept,
                                LineOutput* removed, std::atomic<int32_t>& progress);

// The lines in compareText order (descending: the reverse): runs sized to the budget, sorted
// as in memory, then merged through a tree of losers (ties by run, so the order is the stable
// one), in cascades when more runs than open files are allowed.
SpillOutcome sortBeyondMemory(platform::InputFile& file, EncodingChoice choice, bool descending,
                              const SpillPlace& place, LineOutput& sorted,
                              std::atomic<int32_t>& progress);

// The comparison of a subtraction: the file and, by column, the two columns and the delimiter
// (in both encodings).
struct SubtractKey {
  Text comparePath;           // GBK
  int32_t sourceColumn = 0;   // 0: whole lines
  int32_t compareColumn = 0;  // 0: whole lines
  Text gbkDelimiter;
  Text utf8Delimiter;
};

// The lines whose text (or source column) does not occur among the comparison file's lines (or
// values of its column) to `kept`, the others to `removed` (may be null), both in the order of
// the in-memory subtraction: ascending, lines with equal keys in the engine's order. Whole
// lines: both sides sorted in runs and merged, then walked together. By column: each line's
// key ranked through sorted runs, the engine's order found from the ranks in memory
// (engineOrderBytes a line), and the file written in that order through spill files.
SpillOutcome subtractBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                  const SubtractKey& key, const SpillPlace& place, LineOutput& kept,
                                  LineOutput* removed, std::atomic<int32_t>& progress);

// A comparison of two numbers giving 1, 0 or -1 (the column sort's, within its tolerance).
using NumberOrder = int32_t (*)(double a, double b);

struct ColumnSortKey {
  int32_t column = 1;
  Text gbkDelimiter;
  Text utf8Delimiter;
  bool numeric = false;
  bool descending = false;
  NumberOrder compare = nullptr;  // numeric
};

// The lines in the column sort's order (the engine's, ties included): each line's key (text, or
// number in bytes that sort as it does) ranked through sorted runs, each line's rank and number
// kept in memory (8 bytes a line, and the values of numbers that tie only through their
// neighbours), the order found from them with its passes through spill files, and the file
// written in it through spill files.
SpillOutcome sortByColumnBeyondMemory(platform::InputFile& file, TextView path,
                                      EncodingChoice choice, const ColumnSortKey& key,
                                      const SpillPlace& place, LineOutput& sorted,
                                      std::atomic<int32_t>& progress);

// The lines shuffled as in memory: line i (1 ... n, in turn) exchanged with the line at
// drawPosition(n), the draws made in memory on the lines' numbers, the file written in the
// resulting order through spill files.
SpillOutcome shuffleBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                 int32_t (*drawPosition)(int32_t count), const SpillPlace& place,
                                 LineOutput& shuffled, std::atomic<int32_t>& progress);

// The lines followed by `change` empty lines, or without their last -change lines. Refused
// (nothing written) when the lines are fewer than -change or would be more than a list
// holds; `read.lines` then tells how many there are.
SpillOutcome appendBlankBeyondMemory(platform::InputFile& file, EncodingChoice choice,
                                     int64_t change, LineOutput& out,
                                     std::atomic<int32_t>& progress);

// What a reordering run must hold in memory for `lines` lines: each line's rank and number for
// the engine's order (its passes go through spill files), which then hold the lines'
// destinations; a shuffle holds the order and its destinations.
enum class Reordering { TextKeys, NumberKeys, Shuffle };
uint64_t engineOrderBytes(uint64_t lines, Reordering kind);
// "注意：内存不足：..." naming the lines, what their order needs and the budget (GBK); lines
// `estimated` from the file's start are said to be about so many ("约").
Text orderOverBudgetMessage(uint64_t lines, Reordering kind, uint64_t budget,
                            bool estimated = false);

}  // namespace quorvan::spill
