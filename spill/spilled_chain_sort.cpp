/*
 * Sorts the elements of every chain of a pass stably by rank, using spill files in place of a
 * second list. sortChains writes each element, tagged with its chain, into the file of its
 * bucket's group, in position order. settle reads each group back and does one of three things: it
 * places the elements as they come, radix-sorts them in memory with sortByBucket, or splits them
 * into narrower groups and settles those in turn. place puts each element in the next free row of
 * its chain through rows_, so the groups must be settled in ascending bucket order. Any failure
 * sets message_ through fail and stops the pass.
 */
#include "spill/spilled_chain_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "io/file_messages.h"

namespace quorvan::spill {
namespace {

// Groups a level, at most: the buffers of all the groups of a few levels stay small.
constexpr size_t kMostGroups = 64;

}  // namespace

// Example: with 1024 open files, 1024/8 is clamped to 64, so groupBits_ is 6 (64 groups). With
// spare at 64 MiB, each buffer gets 64 MiB/4/64 = 256 KiB, and a group of up to 1398101 records is
// sorted in memory, clamped to 1<<20.
SpilledChainSort::SpilledChainSort(const SpillPlace& place, uint64_t spare)
    : place_(place),
      // A few levels of groups may be open at once.
      groupBits_(int(std::bit_width(std::clamp<size_t>(mostOpenFiles() / 8, 2, kMostGroups))) - 1),
      bufferSize_(
          size_t(std::clamp<uint64_t>(spare / 4 / (size_t(1) << groupBits_), 4096, 256 << 10))),
      // Half the spare for a group held in memory, which its stable sort doubles.
      mostInMemory_(size_t(std::clamp<uint64_t>(spare / 4 / sizeof(Routed), 1024, 1 << 20))) {}

// Returns false so that each caller can end with `return fail(...)`.
bool SpilledChainSort::fail(const SpillError& error) {
  message_ = cannotWriteMessage(place_.shownFolder, error.reason);
  return false;
}

// On a failure, the groups made so far stay in `groups` and are closed along with it.
bool SpilledChainSort::openGroups(size_t count, std::vector<Group>& groups) {
  for (size_t g = 0; g < count; ++g) {
    SpillError error;
    auto file = SpillFile::create(place_, error);
    if (!file) return fail(error);
    auto writer = std::make_unique<RecordWriter>(*file, bufferSize_);
    groups.push_back({std::move(file), std::move(writer)});
  }
  return true;
}

bool SpilledChainSort::flushGroups(std::vector<Group>& groups) {
  for (Group& group : groups) {
    if (!group.writer->flush()) return fail(group.writer->error());
    // Frees the write buffer before reading back; the file stays open for settle.
    group.writer.reset();
  }
  return true;
}

bool SpilledChainSort::sortChains(std::span<RankedElement> items, size_t gap, bool descending,
                                  uint32_t rankCount) {
  items_ = items;
  gap_ = gap;
  descending_ = descending;
  rankCount_ = rankCount;
  rows_.assign(gap, 0);
  // bits is how many bits a bucket needs. Example: rankCount 1000 gives bit_width(999) = 10, so
  // with groupBits_ 6 the shift is 4.
  const int bits = rankCount > 1 ? int(std::bit_width(rankCount - 1)) : 0;
  const int shift = std::max(0, bits - groupBits_);
  std::vector<Group> groups;
  // Example continued: (999 >> 4) + 1 = 63 groups of 16 buckets each.
  if (!openGroups(size_t(rankCount > 0 ? (rankCount - 1) >> shift : 0) + 1, groups)) return false;
  for (size_t p = 0, chain = 0; p < items.size(); ++p) {
    const RankedElement item = items[p];
    // Descending ranks are mirrored so that ascending buckets give the wanted order, while equal
    // ranks keep their position order.
    const Routed routed{descending ? rankCount - 1 - item.rank : item.rank, item.id,
                        uint32_t(chain)};
    groups[routed.bucket >> shift].writer->text(
        TextView(reinterpret_cast<const char*>(&routed), sizeof routed));
    // chain counts p modulo gap without dividing.
    if (++chain == gap) chain = 0;
  }
  if (!flushGroups(groups)) return false;
  for (size_t g = 0; g < groups.size(); ++g) {
    // Group g holds buckets [g << shift, (g + 1) << shift), and the groups are settled in that
    // order.
    if (!settle(std::move(groups[g]), uint32_t(g << shift), shift)) return false;
  }
  return true;
}

void SpilledChainSort::sortByBucket(std::vector<Routed>& all, uint32_t firstBucket, int shift) {
  constexpr int kDigitBits = 11;
  std::vector<Routed> sorted(all.size());
  // This is a least-significant-digit counting sort. Each pass is stable, so the earlier digits
  // still break ties. Example: shift 13 takes an 11-bit pass, then a 2-bit pass.
  for (int low = 0; low < shift; low += kDigitBits) {
    const uint32_t mask = (uint32_t(1) << std::min(kDigitBits, shift - low)) - 1;
    const auto digit = [&](const Routed& routed) {
      return ((routed.bucket - firstBucket) >> low) & mask;
    };
    // Counts go into slot digit + 1, so after the prefix sums starts[d] is the first index for
    // digit d.
    std::vector<size_t> starts(size_t(mask) + 2, 0);
    for (const Routed& routed : all) ++starts[digit(routed) + 1];
    for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
    for (const Routed& routed : all) sorted[starts[digit(routed)]++] = routed;
    all.swap(sorted);
  }
}

bool SpilledChainSort::settle(Group group, uint32_t firstBucket, int shift) {
  SpillError error;
  if (!group.file->rewind(error)) return fail(error);
  RecordReader reader(*group.file, bufferSize_);
  // Every record is a Routed behind its one-byte length.
  const uint64_t count = group.file->written() / (sizeof(Routed) + 1);
  const auto next = [&](Routed& routed) {
    TextView bytes;
    const RecordReader::Status status = reader.text(bytes);
    if (status == RecordReader::Status::Failed) return fail(reader.error());
    if (status == RecordReader::Status::End) return false;
    if (bytes.size() != sizeof(Routed)) return fail(SpillError{gbk("临时文件被改动")});
    std::memcpy(&routed, bytes.data(), sizeof routed);
    return true;
  };
  // Reading ends at the file's end (true) or on a failure (the message set).
  const auto ended = [&] { return message_.empty(); };
  Routed routed{};
  // When shift is 0, the group holds a single bucket, so the position order already is the stable
  // order.
  if (shift == 0 || count <= 1) {
    // One rank: the elements came in position order, which is their order.
    while (next(routed)) place(routed);
    return ended();
  }
  if (count <= mostInMemory_) {
    std::vector<Routed> all;
    all.reserve(size_t(count));
    while (next(routed)) all.push_back(routed);
    if (!ended()) return false;
    sortByBucket(all, firstBucket, shift);
    for (const Routed& each : all) place(each);
    return true;
  }
  // Example: shift 10 with groupBits_ 6 gives narrower 4, so 64 parts of 16 buckets each.
  const int narrower = std::max(0, shift - groupBits_);
  std::vector<Group> parts;
  if (!openGroups(size_t(1) << (shift - narrower), parts)) return false;
  while (next(routed)) {
    parts[(routed.bucket - firstBucket) >> narrower].writer->text(
        TextView(reinterpret_cast<const char*>(&routed), sizeof routed));
  }
  if (!ended()) return false;
  // Closes the group's file before the parts are flushed, freeing its descriptor and its space.
  group.file.reset();
  if (!flushGroups(parts)) return false;
  for (size_t g = 0; g < parts.size(); ++g) {
    if (!settle(std::move(parts[g]), firstBucket + uint32_t(g << narrower), narrower)) return false;
  }
  return true;
}

}  // namespace quorvan::spill
