/*
 * Applies a line permutation on disk. writeInOrder walks the file once and sends each line, as a
 * record of its offset within its range and its text, to the spill file of the range its
 * destination falls in. After flushing, Placer reads each range back in turn. A range whose file
 * has outgrown the range budget is split again; otherwise it is loaded into an arena, put in
 * position order and handed to onLine. Ranges cover consecutive positions and are placed from
 * first to last, so the lines come out in full position order.
 */
#include "spill/line_permutation.h"

#include <algorithm>

#include "core/line_list.h"
#include "core/progress.h"
#include "io/file_messages.h"
#include "platform/file_names.h"
#include "spill/input_passes.h"

namespace quorvan::spill {
namespace {

// One range of positions [first, first + count) in a spill file: records (position less
// `first`, line), in file order.
struct Range {
  // Once its records are read back or split, the file is reset, which frees its disk space before
  // the next range.
  std::unique_ptr<SpillFile> file;
  uint64_t first = 0;
  uint64_t count = 0;
};

class Placer {
 public:
  // Half the budget is what one range's texts may take once loaded. The writers' buffers share a
  // quarter of it, and the reader takes an eighth.
  Placer(const SpillPlace& place, const std::function<bool(TextView)>& onLine)
      : place_(place), onLine_(onLine), rangeBudget_(std::max<uint64_t>(place.budget / 2, 4096)) {}

  // `count` ranges of `each` positions from `first` (the last one shorter), with their writers.
  bool open(uint64_t first, uint64_t total, uint64_t each, std::vector<Range>& ranges,
            std::vector<std::unique_ptr<RecordWriter>>& writers) {
    // Ranges hold `each` positions, the last one the rest: total 10 with each 4 gives ranges at 0,
    // 4 and 8 of 4, 4 and 2 positions. Both callers pass a positive total, and count divides the
    // buffer share.
    const uint64_t count = (total + each - 1) / each;
    const size_t buffer = std::clamp<size_t>(size_t(place_.budget / 4 / count), 4096, 1 << 20);
    for (uint64_t r = 0; r < count; ++r) {
      SpillError error;
      auto file = SpillFile::create(place_, error);
      if (!file) return fail(error);
      writers.push_back(std::make_unique<RecordWriter>(*file, buffer));
      ranges.push_back(Range{std::move(file), first + r * each, std::min(each, total - r * each)});
    }
    return true;
  }
  bool flushAll(std::vector<std::unique_ptr<RecordWriter>>& writers) {
    for (auto& writer : writers) {
      if (!writer->flush()) return fail(writer->error());
    }
    // The writers go, but their files stay in the ranges to be read back.
    writers.clear();
    return true;
  }
  // Positions per range for `total` positions whose lines take `bytes`: a range's lines fit
  // the range budget on average, and the ranges fit the open files.
  uint64_t perRange(uint64_t total, uint64_t bytes) const {
    // This is the average bytes a line plus 24. For example, 1,000,000 lines in 100,000,000 bytes
    // with a 32 MiB range budget give 124 bytes a line and 270,600 positions a range, so four
    // ranges, unless the open-file limit needs fewer, larger ones.
    const uint64_t perLine = bytes / std::max<uint64_t>(total, 1) + 24;
    const uint64_t fitting = std::max<uint64_t>(rangeBudget_ / perLine, 1);
    const uint64_t fewest = (total + mostOpenFiles() - 1) / mostOpenFiles();
    return std::max(fitting, std::max<uint64_t>(fewest, 1));
  }

  // Hands the range's lines on in position order, splitting it again while it is too large.
  bool place(Range range) {
    SpillError error;
    if (!range.file->rewind(error)) return fail(error);
    RecordReader reader(*range.file,
                        size_t(std::clamp<uint64_t>(place_.budget / 8, 4096, 1 << 22)));
    uint64_t at = 0;
    TextView text;
    // A range whose records exceed the range budget is split; a single position cannot be split
    // further.
    if (range.file->written() > rangeBudget_ && range.count > 1) {
      std::vector<Range> parts;
      std::vector<std::unique_ptr<RecordWriter>> writers;
      const uint64_t each = perRange(range.count, range.file->written());
      // Capping each at half the count, rounded up, always makes at least two parts, so every
      // split shrinks the range and the recursion ends.
      if (!open(range.first, range.count, std::min(each, (range.count + 1) / 2), parts, writers))
        return false;
      for (;;) {
        const RecordReader::Status status = reader.numberedText(at, text);
        if (status == RecordReader::Status::End) break;
        if (status == RecordReader::Status::Failed) return fail(reader.error());
        const uint64_t position = range.first + at;
        // Parts start at multiples of the first part's count from range.first, so dividing the
        // offset picks the part.
        const size_t part = size_t((position - range.first) / parts.front().count);
        writers[part]->numberedText(position - parts[part].first, text);
      }
      if (!flushAll(writers)) return false;
      // Dropping this file before recursing frees its disk space while the parts are placed.
      range.file.reset();
      for (Range& part : parts) {
        if (!place(std::move(part))) return false;
      }
      return true;
    }
    TextArena arena;
    // Records come back in file order, not position order; storing each at its offset leaves the
    // vector in position order.
    std::vector<TextView> lines(range.count);
    for (;;) {
      const RecordReader::Status status = reader.numberedText(at, text);
      if (status == RecordReader::Status::End) break;
      if (status == RecordReader::Status::Failed) return fail(reader.error());
      // An offset past the range cannot come from the writers, so the file is taken as changed and
      // placing stops.
      if (at >= range.count) return fail(SpillError{gbk("临时文件被改动")});
      lines[size_t(at)] = arena.store(text);
    }
    range.file.reset();
    for (const TextView line : lines) {
      // A refused line marks the failure as the output's, which writeInOrder reports as
      // OutputFailed rather than SpillFailed.
      if (!onLine_(line)) {
        outputFailed_ = true;
        return false;
      }
    }
    return true;
  }

  bool outputFailed() const { return outputFailed_; }
  const Text& message() const { return message_; }

 private:
  bool fail(const SpillError& error) {
    message_ = cannotWriteMessage(place_.shownFolder, error.reason);
    return false;
  }

  const SpillPlace& place_;
  const std::function<bool(TextView)>& onLine_;
  uint64_t rangeBudget_;
  bool outputFailed_ = false;
  Text message_;
};

}  // namespace

LineDestinations destinationsOf(std::vector<uint32_t> order) {
  auto destination = std::make_shared<std::vector<uint32_t>>(order.size());
  for (size_t p = 0; p < order.size(); ++p) (*destination)[order[p]] = uint32_t(p);
  return {*destination, destination, 4 * uint64_t(order.size())};
}

void writeInOrder(platform::InputFile& file, TextView path, EncodingChoice told,
                  LineDestinations destination, const SpillPlace& place,
                  const std::function<bool(TextView)>& onLine, SpillOutcome& outcome,
                  std::atomic<int32_t>& progress, double from, double span) {
  const uint64_t n = destination.at.size();
  // The destinations are held while the file is walked: the texts have the rest.
  SpillPlace texts = place;
  // The texts get the budget left after the destinations, but never less than 64 KiB.
  texts.budget =
      std::max<uint64_t>(place.budget - std::min(place.budget, destination.bytes), 64 << 10);
  Placer placer(texts, onLine);
  auto spillFailed = [&] {
    outcome.kind =
        placer.outputFailed() ? SpillOutcome::Kind::OutputFailed : SpillOutcome::Kind::SpillFailed;
    outcome.message = placer.message();
  };
  if (!file.rewind()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    outcome.read.kind = ReadOutcome::Kind::Failed;
    outcome.read.reason = file.reason();
    return;
  }
  std::vector<Range> ranges;
  std::vector<std::unique_ptr<RecordWriter>> writers;
  // The file's size stands in for the bytes of its lines when sizing ranges; a negative size
  // counts as zero.
  const uint64_t each = placer.perRange(n, uint64_t(std::max<int64_t>(file.size(), 0)));
  if (n > 0 && !placer.open(0, n, each, ranges, writers)) return spillFailed();
  uint64_t at = 0;
  // Reading takes the first half of the span, over n + 1 steps; placing the ranges takes the
  // second half.
  Progress reading(progress, double(n) + 1, from, span / 2);
  const ReadOutcome again = walkLines(file, told, [&](TextView line) {
    // Lines past n are counted but not written, so a file that grew shows up as at != n below.
    if (at < n) {
      const uint32_t to = destination.at[at];
      // Ranges start at multiples of each, so to / each picks the range and to % each is the
      // offset within it.
      writers[size_t(to / each)]->numberedText(to % each, line);
    }
    reading.at(double(++at));
  });
  // Letting go of the destinations here leaves their memory to the ranges being placed.
  destination = {};
  if (!again.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    outcome.read = again;
    return;
  }
  if (at != n) {
    outcome.kind = SpillOutcome::Kind::InputChanged;
    outcome.message = gbk("注意：文件在处理时被改动：") + platform::pathInMessage(path);
    return;
  }
  if (!placer.flushAll(writers)) return spillFailed();
  // Ranges are placed first to last, and each is ordered in memory, so every position comes out in
  // order.
  for (size_t r = 0; r < ranges.size(); ++r) {
    if (!placer.place(std::move(ranges[r]))) return spillFailed();
    progress.store(int32_t(from + span / 2 + span / 2 * double(r + 1) / double(ranges.size())),
                   std::memory_order_relaxed);
  }
}

}  // namespace quorvan::spill
