#include <algorithm>
#include <vector>

#include "core/columns.h"
#include "core/duplicate_table.h"
#include "core/line_list.h"
#include "core/progress.h"
#include "io/file_messages.h"
#include "platform/file_names.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"

namespace quorvan::spill {
namespace {

// What one distinct key costs while its partition is deduplicated: its bytes, its view, and
// its share of the table's slots (at most 3/4 used).
constexpr uint64_t kPerDistinctKey = 16 + 11;
// A partition split again goes into this many.
constexpr size_t kSplitInto = 16;
// Deeper splits than this cannot come from a fair hash; past it a partition is kept whole.
constexpr int kDeepestSplit = 8;

size_t partitionOf(uint64_t hash, size_t count) {
  return size_t(((hash & 0xFFFFFFFF) * count) >> 32);
}

// One partition file: records (line number less the previous record's, key), in line order.
struct Partition {
  std::unique_ptr<SpillFile> file;
};

class Deduper {
 public:
  Deduper(const SpillPlace& place, std::vector<uint64_t>& repeats)
      : place_(place), repeats_(repeats) {
    // Half the budget for a partition's distinct keys; the rest holds the bitmap and buffers.
    partitionBudget_ = std::max<uint64_t>(place.budget / 2, 4096);
  }

  uint64_t partitionBudget() const { return partitionBudget_; }

  // Creates `count` partition files with their writers.
  bool open(size_t count, std::vector<Partition>& partitions,
            std::vector<std::unique_ptr<RecordWriter>>& writers) {
    const size_t buffer = std::clamp<size_t>(size_t(place_.budget / 4 / count), 4096, 1 << 20);
    for (size_t p = 0; p < count; ++p) {
      SpillError error;
      auto file = SpillFile::create(place_, error);
      if (!file) return fail(error);
      writers.push_back(std::make_unique<RecordWriter>(*file, buffer));
      partitions.push_back(Partition{std::move(file)});
    }
    return true;
  }
  bool flushAll(std::vector<std::unique_ptr<RecordWriter>>& writers) {
    for (auto& writer : writers) {
      if (!writer->flush()) return fail(writer->error());
    }
    return true;
  }

  // Marks the repeats of one partition, splitting it again while its distinct keys outgrow
  // the budget.
  bool run(Partition partition, int depth) {
    SpillError error;
    if (!partition.file->rewind(error)) return fail(error);
    RecordReader reader(*partition.file,
                        size_t(std::clamp<uint64_t>(place_.budget / 8, 4096, 1 << 22)));
    table_.startRun(0);
    DuplicateTable& table = table_;
    TextArena arena;
    uint64_t held = 0;
    std::vector<TextView> distinct;
    std::vector<uint64_t> firstLines;
    uint64_t line = 0;
    uint64_t delta = 0;
    TextView key;
    for (;;) {
      const RecordReader::Status status = reader.numberedText(delta, key);
      if (status == RecordReader::Status::End) return true;
      if (status == RecordReader::Status::Failed) return fail(reader.error());
      line += delta;
      const uint64_t hash = textHash(key, table.seed());
      if (table.findOrEnter(std::span<const TextView>(distinct), key, hash,
                            int32_t(distinct.size() + 1)) != 0) {
        repeats_[line / 64] |= uint64_t(1) << (line % 64);
        continue;
      }
      distinct.push_back(arena.store(key));
      firstLines.push_back(line);
      held += key.size() + kPerDistinctKey;
      // One key alone is held whatever its size: it must be compared in full.
      if (held > partitionBudget_ && distinct.size() > 1 && depth < kDeepestSplit) {
        return split(reader, distinct, firstLines, line, depth);
      }
    }
  }

  const Text& message() const { return message_; }

 private:
  // The distinct keys so far (with their first lines) and the records not yet read go into
  // new partitions under a new seed, in line order; each is then run on its own.
  bool split(RecordReader& reader, std::vector<TextView>& distinct,
             std::vector<uint64_t>& firstLines, uint64_t line, int depth) {
    std::vector<Partition> parts;
    std::vector<std::unique_ptr<RecordWriter>> writers;
    if (!open(kSplitInto, parts, writers)) return false;
    const uint64_t seed = drawHashSeed(&parts);
    std::vector<uint64_t> last(kSplitInto, 0);
    auto put = [&](uint64_t at, TextView key) {
      const size_t p = partitionOf(textHash(key, seed), kSplitInto);
      writers[p]->numberedText(at - last[p], key);
      last[p] = at;
    };
    for (size_t i = 0; i < distinct.size(); ++i) put(firstLines[i], distinct[i]);
    uint64_t delta = 0;
    TextView key;
    for (;;) {
      const RecordReader::Status status = reader.numberedText(delta, key);
      if (status == RecordReader::Status::End) break;
      if (status == RecordReader::Status::Failed) return fail(reader.error());
      line += delta;
      put(line, key);
    }
    if (!flushAll(writers)) return false;
    writers.clear();
    std::vector<TextView>().swap(distinct);
    std::vector<uint64_t>().swap(firstLines);
    for (Partition& part : parts) {
      if (!run(std::move(part), depth + 1)) return false;
    }
    return true;
  }

  bool fail(const SpillError& error) {
    message_ = cannotWriteMessage(place_.shownFolder, error.reason);
    return false;
  }

  const SpillPlace& place_;
  std::vector<uint64_t>& repeats_;
  DuplicateTable table_;  // for one partition at a time
  uint64_t partitionBudget_;
  Text message_;
};

}  // namespace

SpillOutcome dedupeBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                const DedupeKey& key, const SpillPlace& place, LineOutput& kept,
                                LineOutput* removed, std::atomic<int32_t>& progress) {
  SpillOutcome outcome;
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason)) return outcome.failRead(std::move(reason));
  if (Text refusal = roomRefusal(place, uint64_t(file.size())); !refusal.empty())
    return outcome.failSpill(std::move(refusal));

  // Sized so that one partition's distinct keys fit half the budget, were every key distinct.
  std::vector<uint64_t> repeats;
  Deduper deduper(place, repeats);
  const uint64_t estimated = uint64_t(file.size()) + uint64_t(file.size()) / 13 * kPerDistinctKey;
  const size_t count =
      size_t(std::clamp<uint64_t>(estimated / deduper.partitionBudget() + 1, 1, mostOpenFiles()));
  std::vector<Partition> partitions;
  std::vector<std::unique_ptr<RecordWriter>> writers;
  auto spillFailed = [&outcome, &deduper] { return outcome.failSpill(deduper.message()); };
  if (!deduper.open(count, partitions, writers)) return spillFailed();

  const uint64_t seed = drawHashSeed(&partitions);
  const Encoding encoding = told == EncodingChoice::Gbk ? Encoding::Gbk : Encoding::Utf8;
  const TextView delimiter = encoding == Encoding::Gbk ? key.gbkDelimiter : key.utf8Delimiter;
  std::vector<uint64_t> last(count, 0);
  uint64_t lines = 0;
  Progress reading(progress, double(file.size()) + 1, 0, 40);
  double readBytes = 0;
  outcome.read = walkLines(file, told, [&](TextView text) {
    const TextView k = key.column > 0 ? columnValue(text, delimiter, key.column, encoding) : text;
    // An empty key is nobody's repeat.
    if (!k.empty()) {
      const size_t p = partitionOf(textHash(k, seed), count);
      writers[p]->numberedText(lines - last[p], k);
      last[p] = lines;
    }
    ++lines;
    readBytes += double(text.size() + 2);
    reading.at(readBytes);
  });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  if (!deduper.flushAll(writers)) return spillFailed();
  writers.clear();

  repeats.assign(size_t(lines / 64 + 1), 0);
  for (size_t p = 0; p < partitions.size(); ++p) {
    if (!deduper.run(std::move(partitions[p]), 0)) return spillFailed();
    progress.store(int32_t(40 + 30 * (p + 1) / partitions.size()), std::memory_order_relaxed);
  }
  partitions.clear();

  // The file again, each line to its side.
  for (const uint64_t word : repeats) outcome.removed += __builtin_popcountll(word);
  if (!file.rewind()) return outcome.failRead(file.reason());
  if (!kept.begin(outcome.read.found.byteOrderMark) ||
      (removed && !removed->begin(outcome.read.found.byteOrderMark))) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  uint64_t at = 0;
  bool written = true;
  Progress writing(progress, double(lines) + 1, 70, 30);
  const ReadOutcome again = walkLines(file, told, [&](TextView text) {
    if (!written || at >= lines) {
      ++at;
      return;
    }
    const bool repeat = (repeats[at / 64] >> (at % 64)) & 1;
    if (!repeat) {
      written = kept.line(text);
    } else if (removed) {
      written = removed->line(text);
    }
    ++at;
    writing.at(double(at));
  });
  if (!written) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  if (!again.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    outcome.read = again;
    return outcome;
  }
  if (at != lines) {
    outcome.kind = SpillOutcome::Kind::InputChanged;
    outcome.message = gbk("注意：文件在处理时被改动：") + platform::pathInMessage(path);
  }
  return outcome;
}

}  // namespace quorvan::spill
