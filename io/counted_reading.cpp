#include "io/counted_reading.h"

#include <algorithm>
#include <new>
#include <optional>

#include "core/numbers.h"
#include "core/progress.h"
#include "platform/memory.h"

namespace quorvan {
namespace {

constexpr int32_t kSampleLines = 4096;
// A piece that the UTF-8 check finds still in the cache after the read.
constexpr size_t kReadStep = size_t(1) << 20;

// Reads the whole file into one block of the list's arena; the bytes read, or -1 on an error.
// Room for the handles is reserved from the lines of the first piece read, and from then on
// the pages of the rest of the block and of the handles are faulted in on the other core by
// `faults`, so the kernel clears fresh memory on both cores while this one copies and cuts.
// `scan`, when given, checks each piece for UTF-8 as it arrives (not for a file that begins
// with the byte order mark, whose encoding that tells).
int64_t readWholeFile(platform::InputFile& file, LineList& list, char*& block,
                      std::optional<platform::BackgroundFaults>& faults,
                      std::optional<Utf8Scan>& scan) {
  const size_t size = size_t(file.size());
  block = list.newBlock(size);
  size_t filled = 0;
  while (filled < size) {
    int64_t got = file.read(block + filled, std::min(kReadStep, size - filled));
    if (got < 0) return -1;
    if (got == 0) break;  // the file shrank since it was opened
    if (filled == 0) {
      // Most files have lines of much the same length.
      const auto lineEnds = size_t(std::count(block, block + got, '\n'));
      const size_t estimate = lineEnds == 0 ? 0 : size / size_t(got) * lineEnds;
      if (estimate > 0 && estimate < size_t(LineList::kMaxLines)) {
        list.reserve(estimate + estimate / 20);
        faults.emplace(std::vector<platform::BackgroundFaults::Range>{
            {block + got, size - size_t(got)},
            {list.handles().data(), estimate * sizeof(LineHandle)}});
      }
    }
    filled += size_t(got);
    if (scan && TextView(block, filled).starts_with(kUtf8ByteOrderMark)) scan.reset();
    if (scan) scan->advance(TextView(block, filled));
  }
  return int64_t(filled);
}

ReadOutcome readLines(LineReader& reader, platform::InputFile& file, LineList& list,
                      std::atomic<int32_t>& progress, bool inPlace, const ReadEncoding& encoding,
                      std::optional<platform::BackgroundFaults>& faults);

}  // namespace

ReadOutcome readCountedLines(platform::InputFile& file, LineList& list,
                             std::atomic<int32_t>& progress, size_t blockSize,
                             const ReadEncoding& encoding) {
  // Joined before the list's handles could move or be freed.
  std::optional<platform::BackgroundFaults> faults;
  if (blockSize == kWholeFile && file.size() > 0) {
    char* block = nullptr;
    int64_t filled;
    // Only a file whose encoding its bytes tell needs the whole check.
    std::optional<Utf8Scan> scan;
    if (encoding.choice == EncodingChoice::Auto) scan.emplace();
    try {
      filled = readWholeFile(file, list, block, faults, scan);
    } catch (const std::bad_alloc&) {
      ReadOutcome outcome;
      outcome.kind = ReadOutcome::Kind::OutOfMemory;
      return outcome;
    }
    if (filled < 0) {
      ReadOutcome outcome;
      outcome.kind = ReadOutcome::Kind::Failed;
      outcome.reason = file.reason();
      return outcome;
    }
    const TextView bytes(block, size_t(filled));
    LineReader reader(bytes, scan ? std::optional(scan->finish(bytes)) : std::nullopt);
    return readLines(reader, file, list, progress, true, encoding, faults);
  }
  LineReader reader(file, blockSize == kWholeFile ? LineReader::kDefaultBlock : blockSize);
  return readLines(reader, file, list, progress, false, encoding, faults);
}

namespace {

ReadOutcome readLines(LineReader& reader, platform::InputFile& file, LineList& list,
                      std::atomic<int32_t>& progress, bool inPlace, const ReadEncoding& encoding,
                      std::optional<platform::BackgroundFaults>& faults) {
  const double length = double(file.size());
  Progress steps(progress, length);
  int32_t stored = 0;
  // A converted line lies outside the block read: it is stored as a copy. (Only a read that
  // may convert asks where a line lies.)
  const bool mayConvert = encoding.into.has_value();
  const auto inBlock = [&reader, mayConvert](TextView line) {
    return !mayConvert || reader.holds(line);
  };
  ReadOutcome outcome =
      walkCountedLines(reader, file, encoding, [&](TextView line, double counted) {
        if (list.count() == LineList::kMaxLines) return false;
        // The handles are about to move: no more faulting in of their old pages.
        if (size_t(list.count()) == list.capacity()) faults.reset();
        if (inPlace && inBlock(line)) {
          list.appendStored(line);
        } else {
          list.append(line);
        }
        ++stored;
        steps.at(counted);
        if (stored == kSampleLines && !faults) {
          // Most files have lines of much the same length: room for the whole file at once
          // spares the list from growing (and copying its handles) again and again.
          double estimate = length / counted * kSampleLines * 1.05;
          if (estimate < double(LineList::kMaxLines))
            list.reserve(size_t(list.count()) + size_t(estimate));
        }
        return true;
      });
  outcome.lines = stored;
  return outcome;
}

}  // namespace

}  // namespace quorvan
