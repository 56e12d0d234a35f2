#pragma once
// Temporary files of a run that goes beyond memory, and the records written into them.
//
// A spill file holds the user's data: it is created exclusively in the temporary folder
// (mkstemp: mode 0600, an unpredictable name, never through a planted link) and unlinked at
// once, so that no exit, not even a kill, leaves it behind; between the two its name is held by
// the interrupt registry, with the signals waiting. It is written front to back in large
// blocks, then read front to back. Records are a length (and, for numbered records, a number)
// as LEB128 varints followed by the bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "core/text.h"

namespace quorvan::spill {

// Where a spill writes and how much memory it may hold.
struct SpillPlace {
  std::string folder;  // the temporary folder, as the system names it
  Text shownFolder;    // the same for messages (GBK)
  uint64_t budget = 0;
};

// What went wrong with a temporary file: the system's reason (GBK), or a file shortened by
// another process.
struct SpillError {
  std::string reason;
};

class SpillFile {
 public:
  // A new empty file in the folder; nothing (and `error` set) when it cannot be made.
  static std::unique_ptr<SpillFile> create(const SpillPlace& place, SpillError& error);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  bool write(const char* bytes, size_t size, SpillError& error);
  // Back to the start, for reading what was written.
  bool rewind(SpillError& error);
  // Up to `size` bytes: the count, 0 at the end, -1 on an error.
  int64_t read(char* bytes, size_t size, SpillError& error);
  uint64_t written() const { return written_; }
  // Bytes read since the last rewind: all that was written once the end is reached, unless the
  // file was shortened meanwhile.
  uint64_t readBack() const { return readBack_; }

 private:
  explicit SpillFile(int fd) : fd_(fd) {}
  int fd_;
  uint64_t written_ = 0;
  uint64_t readBack_ = 0;
};

// Buffered records into a spill file. A failed write is kept: later calls do nothing, and
// flush() says so.
class RecordWriter {
 public:
  RecordWriter(SpillFile& file, size_t bufferSize) : file_(&file), capacity_(bufferSize) {
    buffer_.reserve(capacity_);
  }
  void text(TextView bytes) {
    varint(bytes.size());
    put(bytes);
  }
  void numberedText(uint64_t number, TextView bytes) {
    varint(number);
    text(bytes);
  }
  bool flush();
  const SpillError& error() const { return error_; }

 private:
  void varint(uint64_t value) {
    char bytes[10];
    size_t n = 0;
    do {
      bytes[n++] = char((value & 0x7F) | (value >= 0x80 ? 0x80 : 0));
      value >>= 7;
    } while (value != 0);
    put(TextView(bytes, n));
  }
  void put(TextView bytes);

  SpillFile* file_;
  size_t capacity_;
  std::string buffer_;
  SpillError error_;
  bool failed_ = false;
};

// The records of a spill file, read back in large blocks. The text returned is valid until the
// next call.
class RecordReader {
 public:
  RecordReader(SpillFile& file, size_t bufferSize);
  enum class Status { Record, End, Failed };
  Status text(TextView& bytes);
  Status numberedText(uint64_t& number, TextView& bytes);
  const SpillError& error() const { return error_; }

 private:
  // At least `size` bytes ready (the buffer grows for a record larger than it); false at the
  // end of the file or on an error (`failed_`).
  bool ensure(size_t size);
  bool varint(uint64_t& value);
  Status fail(const char* why);
  // At the end of the file: End, or Failed when less came back than was written.
  Status end();

  SpillFile* file_;
  std::string buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
  SpillError error_;
};

// A spill file's bytes read back whole, for records few enough to hold at once: nothing
// (`error` set) when the file cannot be read or comes back shorter than it was written.
std::unique_ptr<char[]> readWhole(SpillFile& file, SpillError& error);

// The numbered records of a spill file held in memory (readWhole), front to back.
class RecordCursor {
 public:
  RecordCursor(const char* bytes, uint64_t size) : at_(bytes), end_(bytes + size) {}
  // The next record; false at the end, or when a record is cut short (then broken()).
  bool numberedText(uint64_t& number, TextView& bytes) {
    uint64_t size = 0;
    if (at_ == end_ || !varint(number) || !varint(size) || uint64_t(end_ - at_) < size) {
      broken_ = at_ != end_;
      return false;
    }
    bytes = TextView(at_, size_t(size));
    at_ += size;
    return true;
  }
  bool broken() const { return broken_; }

 private:
  bool varint(uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at_ != end_; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at_++);
      value |= uint64_t(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }

  const char* at_;
  const char* end_;
  bool broken_ = false;
};

// The free space of the place's folder against what a spill will write there: empty when it
// fits, else the refusal naming both figures (or why the folder cannot be asked).
Text roomRefusal(const SpillPlace& place, uint64_t needed);

// "12.3 MiB": a size for messages (GBK).
Text sizeText(uint64_t bytes);

// Files a merge or a split may hold open at once, within the process's descriptor limit.
size_t mostOpenFiles();
// For tests: what mostOpenFiles() gives from now on (0: the limit's figure again).
void setMostOpenFilesForTesting(size_t files);

}  // namespace quorvan::spill
