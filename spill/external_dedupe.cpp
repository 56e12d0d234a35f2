#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "core/columns.h"
#include "core/duplicate_table.h"
#include "core/line_list.h"
#include "core/progress.h"
#include "core/two_halves.h"
#include "io/file_messages.h"
#include "platform/file_names.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"

namespace quorvan::spill {
namespace {

// What one distinct key costs while its partition is deduplicated record by record: its
// bytes, its view, and its share of the table's slots (at most 3/4 used).
constexpr uint64_t kPerDistinctKey = 16 + 11;
// What one record costs in a partition held whole, beside its bytes: its handle, its share of
// the table's slots (sized for the distinct keys and an eighth more), its mark.
constexpr uint64_t kPerHeldRecord = 8 + 12 + 1;
// A partition held whole is at most this large: its table and keys then stay within reach of
// the processor's caches and address translation, where a lookup is several times faster
// than in a table of gigabytes.
constexpr uint64_t kHeldPartitionMost = uint64_t(512) << 20;
// Lines this short or longer are the ones the partitions are sized for; shorter lines only
// make partitions larger than planned, which are then deduplicated record by record.
constexpr uint64_t kShortLine = 8;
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
  uint64_t records = 0;
};

class Deduper {
 public:
  Deduper(const SpillPlace& place, std::vector<uint64_t>& repeats)
      : place_(place), repeats_(repeats) {
    // Half the budget for a partition's distinct keys; the rest holds the bitmap and buffers.
    partitionBudget_ = std::max<uint64_t>(place.budget / 2, 4096);
  }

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

  // Marks the repeats of every partition: those small enough to be held whole two at a time,
  // one on each core, then the others one by one, record by record.
  bool runAll(std::vector<Partition>& partitions, std::atomic<int32_t>& progress) {
    const uint64_t bitmap = repeats_.size() * sizeof(uint64_t);
    heldMost_ = std::min(kHeldPartitionMost, (place_.budget - std::min(place_.budget, bitmap)) / 2);
    std::vector<Partition*> held;
    std::vector<Partition*> streamed;
    for (Partition& part : partitions) (fitsHeld(part) ? held : streamed).push_back(&part);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::atomic<bool> failed{false};
    Text messages[2];
    auto finished = [&] {
      const size_t count = done.fetch_add(1) + 1;
      progress.store(int32_t(40 + 30 * count / partitions.size()), std::memory_order_relaxed);
    };
    onBothCores([&](int core) {
      DuplicateTable table;
      for (size_t i = next++; i < held.size() && !failed; i = next++) {
        if (!markHeld(*held[i], table, messages[core])) {
          failed = true;
          return;
        }
        held[i]->file.reset();
        finished();
      }
    });
    if (failed) {
      message_ = messages[0].empty() ? messages[1] : messages[0];
      return false;
    }
    for (Partition* part : streamed) {
      if (!mark(std::move(*part), 0)) return false;
      finished();
    }
    return true;
  }

  const Text& message() const { return message_; }

 private:
  uint64_t heldSize(const Partition& part) const {
    return part.file->written() + part.records * kPerHeldRecord;
  }
  bool fitsHeld(const Partition& part) const { return heldSize(part) <= heldMost_; }

  // Two partitions may mark lines of the same word of the bitmap at once.
  void markRepeat(uint64_t line) {
    std::atomic_ref<uint64_t>(repeats_[line / 64])
        .fetch_or(uint64_t(1) << (line % 64), std::memory_order_relaxed);
  }

  bool mark(Partition partition, int depth) {
    if (fitsHeld(partition)) return markHeld(partition, table_, message_);
    return markRecordByRecord(std::move(partition), depth);
  }

  // A partition read whole: its keys' repeats are found as the in-memory dedupe finds them, the
  // lookups fetched ahead of time.
  bool markHeld(Partition& partition, DuplicateTable& table, Text& message) {
    SpillError error;
    const std::unique_ptr<char[]> bytes = readWhole(*partition.file, error);
    if (!bytes) {
      message = cannotWriteMessage(place_.shownFolder, error.reason);
      return false;
    }
    const uint64_t size = partition.file->written();
    TextArena longKeys;  // a record for each key too long for a handle to carry its length
    std::vector<LineHandle> keys;
    keys.reserve(size_t(partition.records));
    uint64_t delta = 0;
    TextView key;
    RecordCursor cursor(bytes.get(), size);
    while (cursor.numberedText(delta, key)) {
      keys.push_back(key.size() < LineHandle::kLongText ? LineHandle::shortText(key)
                                                        : longKeys.handleFor(key));
    }
    if (cursor.broken() || keys.size() != partition.records) {
      message = cannotWriteMessage(place_.shownFolder, gbk("临时文件被截短"));
      return false;
    }
    std::vector<bool> marks(keys.size(), false);
    std::atomic<int32_t> unused{0};
    markDuplicates(table, std::span<const LineHandle>(keys), marks, unused);
    RecordCursor again(bytes.get(), size);
    uint64_t line = 0;
    for (size_t i = 0; again.numberedText(delta, key); ++i) {
      line += delta;
      if (marks[i]) markRepeat(line);
    }
    return true;
  }

  // A partition too large to hold whole, read record by record: only its distinct keys are
  // held, and it is split again while they outgrow the budget.
  bool markRecordByRecord(Partition partition, int depth) {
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
        markRepeat(line);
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
      ++parts[p].records;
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
      if (!mark(std::move(part), depth + 1)) return false;
    }
    return true;
  }

  bool fail(const SpillError& error) {
    message_ = cannotWriteMessage(place_.shownFolder, error.reason);
    return false;
  }

  const SpillPlace& place_;
  std::vector<uint64_t>& repeats_;
  DuplicateTable table_;  // for the partitions marked one at a time
  uint64_t partitionBudget_;
  uint64_t heldMost_ = 0;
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

  // Sized so that a partition can be held whole, two at a time, were every line short.
  std::vector<uint64_t> repeats;
  Deduper deduper(place, repeats);
  const uint64_t size = uint64_t(file.size());
  const uint64_t estimated = size + size / kShortLine * kPerHeldRecord;
  const uint64_t heldMost = std::clamp<uint64_t>(place.budget / 4, 4096, kHeldPartitionMost);
  const size_t count = size_t(std::clamp<uint64_t>(estimated / heldMost + 1, 1, mostOpenFiles()));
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
      ++partitions[p].records;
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
  if (!deduper.runAll(partitions, progress)) return spillFailed();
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
