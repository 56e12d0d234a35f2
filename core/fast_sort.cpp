#include "core/fast_sort.h"

#include <algorithm>
#include <boost/sort/pdqsort/pdqsort.hpp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/compare_text.h"
#include "core/two_halves.h"
#include "platform/memory.h"

namespace quorvan {
namespace {

// The first sixteen bytes as two big-endian integers, zero-padded, the length and the text's
// position, in 24 bytes: comparing the first three orders texts as compareText does. Two texts
// of at most sixteen bytes with equal words differ only in length (the padding reads as bytes
// 0), so only longer texts with equal first bytes are ever compared byte by byte.
// Both entry kinds are left uninitialised when allocated: every field is written once, by the
// half of the list whose pages it is on.
struct TextEntry {
  uint64_t first;
  uint64_t second;
  uint32_t size;
  uint32_t position;
};

struct NumberEntry {
  double key;
  uint32_t position;
};

uint64_t bigEndianWord(const char* bytes, size_t count) {
  uint64_t word = 0;
  if (count > 0) std::memcpy(&word, bytes, count);  // an empty text may have no bytes at all
  return __builtin_bswap64(word);
}

uint64_t bigEndianLoad(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return __builtin_bswap64(word);
}

[[gnu::always_inline]] inline TextEntry entryOf(TextView text, uint32_t position) {
  const size_t size = text.size();
  const char* bytes = text.data();
  TextEntry entry{};
  if (size >= 8) {
    entry.first = bigEndianLoad(bytes);
    // The second word of a text of 9 to 15 bytes: its last eight bytes, shifted up past the
    // ones the first word holds. One load: a copy of a few bytes into a word stalls the
    // processor on the word's read.
    if (size >= 16) {
      entry.second = bigEndianLoad(bytes + 8);
    } else if (size > 8) {
      entry.second = bigEndianLoad(bytes + size - 8) << ((16 - size) * 8);
    }
  } else {
    entry.first = bigEndianWord(bytes, size);
  }
  entry.size = uint32_t(std::min<size_t>(size, UINT32_MAX));
  entry.position = position;
  return entry;
}

// Sorts entries with a pattern-defeating quicksort. A column's keys often come in patterns:
// on keys in pairs std::sort fell into its heap sort, which reads the entries all over memory,
// and stretches already in order are found and left as they are.
template <class Entry, class Less>
void sortEntries(Entry* begin, Entry* end, Less less) {
  boost::sort::pdqsort(begin, end, less);
}

// Merges the sorted runs [a, aEnd) and [b, bEnd), writing only the positions: the first
// `count` of the merged order from the front when `fromFront`, else the last `count` from the
// back. Both directions take ties as a stable merge does, so a front and a back half of one
// merge together take every entry exactly once.
template <class Entry, class Less>
void mergePositions(const Entry* a, const Entry* aEnd, const Entry* b, const Entry* bEnd,
                    uint32_t* out, size_t count, bool fromFront, Less less) {
  if (fromFront) {
    for (size_t k = 0; k < count; ++k) {
      const bool takeB = a == aEnd || (b != bEnd && less(*b, *a));
      out[k] = takeB ? (b++)->position : (a++)->position;
    }
    return;
  }
  for (size_t k = count; k > 0; --k) {
    const bool takeA = b == bEnd || (a != aEnd && less(bEnd[-1], aEnd[-1]));
    out[k - 1] = takeA ? (--aEnd)->position : (--bEnd)->position;
  }
}

// The positions of the entries in sorted order. A long list is sorted in two halves at once,
// then merged from both ends at once, straight into the positions: no merge buffer. A short
// list is one half, and its merge with the empty second half just reads off the positions.
template <class Entry, class Less>
std::vector<uint32_t> sortedPositions(std::span<Entry> entries, Less less) {
  const size_t n = entries.size();
  std::vector<uint32_t> order;
  order.reserve(n);
  platform::adviseHugePages(order.data(), n * sizeof(uint32_t));
  order.resize(n);
  Entry* const begin = entries.data();
  Entry* const middle = begin + twoHalvesMiddle(n);
  Entry* const end = begin + n;
  onTwoHalves(
      n, [&](size_t first, size_t last, int) { sortEntries(begin + first, begin + last, less); });
  onTwoHalves(n, [&](size_t first, size_t last, int half) {
    mergePositions<Entry>(begin, middle, middle, end, order.data() + first, last - first, half == 0,
                          less);
  });
  return order;
}

// An uninitialised array of n items, advised to huge pages before its first touch (the advice
// counts only for untouched pages). Its pages are faulted in by whoever writes them first, so
// work that fills it in two halves has the kernel clear the new memory on both cores.
template <class Item>
std::unique_ptr<Item[]> freshArray(size_t n) {
  static_assert(std::is_trivially_default_constructible_v<Item>);
  std::unique_ptr<Item[]> items(new Item[n]);
  platform::adviseHugePages(items.get(), n * sizeof(Item));
  return items;
}

// Whether a's text comes before b's; `compareTexts` (giving compareText of the two texts) is
// called only when the words and lengths cannot tell, so the texts are not read otherwise.
template <class CompareTexts>
bool textEntryLess(const TextEntry& a, const TextEntry& b, CompareTexts compareTexts) {
  if (a.first != b.first) return a.first < b.first;
  if (a.second != b.second) return a.second < b.second;
  if (a.size <= 16 && b.size <= 16) return a.size < b.size;
  return compareTexts() < 0;
}

// The order of the texts.
template <class Texts>
std::vector<uint32_t> orderTexts(Texts keys) {
  const size_t n = keys.size();
  auto entries = freshArray<TextEntry>(n);
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    for (size_t i = first; i < last; ++i) entries[i] = entryOf(keys[i], uint32_t(i));
  });
  std::vector<uint32_t> order =
      sortedPositions(std::span(entries.get(), n), [keys](const TextEntry& a, const TextEntry& b) {
        return textEntryLess(a, b, [&] { return compareText(keys[a.position], keys[b.position]); });
      });
  return order;
}

template <class Texts>
bool noEqualTextNeighbours(Texts keys, std::span<const uint32_t> order) {
  for (size_t i = 1; i < order.size(); ++i) {
    if (sameText(keys[order[i - 1]], keys[order[i]])) return false;
  }
  return true;
}

// Gathers in two halves at once: the reads are scattered, and two cores wait on twice as many.
template <class Handle>
void putInOrder(std::span<Handle> texts, std::span<const uint32_t> order) {
  static_assert(std::is_trivially_copyable_v<Handle> && std::is_trivially_destructible_v<Handle>);
  const size_t n = texts.size();
  std::allocator<Handle> allocator;
  Handle* ordered = allocator.allocate(n);
  platform::adviseHugePages(ordered, n * sizeof(Handle));
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    for (size_t i = first; i < last; ++i) std::construct_at(ordered + i, texts[order[i]]);
  });
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    std::copy(ordered + first, ordered + last, texts.begin() + std::ptrdiff_t(first));
  });
  allocator.deallocate(ordered, n);
}

}  // namespace

std::vector<uint32_t> orderByText(std::span<const TextView> keys) { return orderTexts(keys); }
std::vector<uint32_t> orderByText(std::span<const LineHandle> keys) { return orderTexts(keys); }

std::vector<uint32_t> orderByNumber(std::span<const double> keys) {
  const size_t n = keys.size();
  auto entries = freshArray<NumberEntry>(n);
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    for (size_t i = first; i < last; ++i) entries[i] = {keys[i], uint32_t(i)};
  });
  return sortedPositions(std::span(entries.get(), n),
                         [](const NumberEntry& a, const NumberEntry& b) { return a.key < b.key; });
}

bool noEqualNeighbours(std::span<const TextView> keys, std::span<const uint32_t> order) {
  return noEqualTextNeighbours(keys, order);
}
bool noEqualNeighbours(std::span<const LineHandle> keys, std::span<const uint32_t> order) {
  return noEqualTextNeighbours(keys, order);
}

void applyOrder(std::span<TextView> texts, std::span<const uint32_t> order) {
  putInOrder(texts, order);
}
void applyOrder(std::span<LineHandle> texts, std::span<const uint32_t> order) {
  putInOrder(texts, order);
}

namespace {

// A whole-line sort on two threads cuts the list into this many blocks: the entries and ordered
// handles of one block for each thread (32 bytes a line) then fit in the handles that the merge
// writes afterwards (8 bytes a line), and more blocks would only make the merge longer.
constexpr size_t kSortBlocks = 8;
// No limit on the lines of a block but the one tests set.
constexpr size_t kSortBlockLines = SIZE_MAX;
std::atomic<size_t> sortBlockLines{kSortBlockLines};

// Sorts the handles of one block in place, through entries and ordered handles of the caller's.
void sortBlock(std::span<LineHandle> block, TextEntry* entries, LineHandle* ordered) {
  const size_t n = block.size();
  for (size_t i = 0; i < n; ++i) entries[i] = entryOf(block[i], uint32_t(i));
  sortEntries(entries, entries + n, [block](const TextEntry& a, const TextEntry& b) {
    return textEntryLess(a, b, [&] { return compareText(block[a.position], block[b.position]); });
  });
  for (size_t i = 0; i < n; ++i) std::construct_at(ordered + i, block[entries[i].position]);
  std::copy(ordered, ordered + n, block.begin());
}

// One sorted run of handles as the merge walks it: its next line's key, and what is left.
struct Run {
  TextEntry key;  // the position field is unused
  LineHandle line;
  const LineHandle* next;
  const LineHandle* end;
  bool done;
};

// Lines of a run whose bytes are fetched ahead: by the time a line reaches the front of its
// run, the lines of the other runs have given the fetch time to arrive. The run's handles are
// fetched further ahead still: the merge reads dozens of runs at once, more streams than the
// processor follows by itself.
constexpr size_t kFetchAhead = 16;
constexpr size_t kHandlesAhead = 128;

void advance(Run& run) {
  if (run.next == run.end) {
    // Above every text in words and length, so that only the rare text of sixteen 0xFF bytes
    // ever needs the flag looked at.
    run.key = {UINT64_MAX, UINT64_MAX, UINT32_MAX, 0};
    run.done = true;
    return;
  }
  const size_t left = size_t(run.end - run.next);
  if (left > kFetchAhead) __builtin_prefetch(run.next[kFetchAhead].address());
  if (left > kHandlesAhead) __builtin_prefetch(run.next + kHandlesAhead);
  run.line = *run.next++;
  run.key = entryOf(run.line, 0);
}

bool runLess(const Run& a, const Run& b) {
  return textEntryLess(a.key, b.key, [&] {
    if (a.done || b.done) return int(a.done) - int(b.done);
    return compareText(a.line, b.line);
  });
}

// Merges the sorted runs [starts[r], ends[r]) into `out` through a tree of losers: each line
// out costs log2(runs) key comparisons, mostly of the words the keys carry. Equal lines are the
// same bytes, so the order in which runs give them up does not show. `runs` and `losers` have
// room for one item a run.
void mergeRuns(std::span<const LineHandle* const> starts, std::span<const LineHandle* const> ends,
               std::span<Run> runs, std::span<size_t> losers, LineHandle* out,
               std::atomic<int32_t>* progress, int32_t from, int32_t to, size_t total) {
  const size_t k = starts.size();
  if (k == 0) return;
  for (size_t r = 0; r < k; ++r) {
    runs[r].next = starts[r];
    runs[r].end = ends[r];
    runs[r].done = false;
    advance(runs[r]);
  }
  // losers[node] for the inner nodes 1 ... k-1; the leaves are k ... 2k-1.
  auto winnerOf = [&](auto& self, size_t node) -> size_t {
    if (node >= k) return node - k;
    const size_t left = self(self, 2 * node);
    const size_t right = self(self, 2 * node + 1);
    if (runLess(runs[right], runs[left])) {
      losers[node] = left;
      return right;
    }
    losers[node] = right;
    return left;
  };
  size_t winner = winnerOf(winnerOf, 1);
  constexpr size_t kProgressEvery = size_t(1) << 20;
  for (size_t i = 0; !runs[winner].done; ++i) {
    std::construct_at(out + i, runs[winner].line);
    advance(runs[winner]);
    for (size_t node = (winner + k) / 2; node >= 1; node /= 2) {
      // Selects rather than a branch: which run wins is a coin toss to the processor.
      const size_t other = losers[node];
      const bool otherWins = runLess(runs[other], runs[winner]);
      losers[node] = otherWins ? winner : other;
      winner = otherWins ? other : winner;
    }
    if (progress && i % kProgressEvery == kProgressEvery - 1) {
      progress->store(from + int32_t(int64_t(to - from) * int64_t(i) / int64_t(total)),
                      std::memory_order_relaxed);
    }
  }
}

// First position in the sorted handles [first, last) whose text is not below `text` (or, with
// `after`, above it).
const LineHandle* boundOf(const LineHandle* first, const LineHandle* last, TextView text,
                          bool after) {
  if (after) {
    return std::upper_bound(first, last, text, [](TextView t, const LineHandle& line) {
      return compareText(t, line) < 0;
    });
  }
  return std::lower_bound(first, last, text, [](const LineHandle& line, TextView t) {
    return compareText(line, t) < 0;
  });
}

// Everything a merge needs besides its output, allocated before any line moves: running out
// of memory then leaves the lines as they were.
struct MergeRoom {
  explicit MergeRoom(size_t runCount)
      : cuts(runCount),
        equalEnds(runCount),
        middles(runCount),
        runs(2 * runCount),
        losers(2 * runCount) {}
  std::vector<const LineHandle*> cuts;
  std::vector<const LineHandle*> equalEnds;
  std::vector<TextView> middles;
  std::vector<Run> runs;
  std::vector<size_t> losers;
};

// Sets room.cuts to where the first half of the merged runs ends in each run, so that
// everything before the cuts comes no later than everything after them and about `half` lines
// lie before: the runs' middle lines give a text near the median, and lines equal to it fill
// the first half up.
void cutHalfway(std::span<const LineHandle* const> starts, std::span<const LineHandle* const> ends,
                size_t half, MergeRoom& room) {
  const size_t k = starts.size();
  size_t middles = 0;
  for (size_t r = 0; r < k; ++r) {
    room.cuts[r] = starts[r];
    if (starts[r] != ends[r]) room.middles[middles++] = starts[r][(ends[r] - starts[r]) / 2];
  }
  if (middles == 0) return;
  const auto median = room.middles.begin() + std::ptrdiff_t(middles / 2);
  std::nth_element(room.middles.begin(), median, room.middles.begin() + std::ptrdiff_t(middles),
                   [](TextView a, TextView b) { return compareText(a, b) < 0; });
  const TextView pivot = *median;
  size_t before = 0;
  for (size_t r = 0; r < k; ++r) {
    room.cuts[r] = boundOf(starts[r], ends[r], pivot, false);
    room.equalEnds[r] = boundOf(room.cuts[r], ends[r], pivot, true);
    before += size_t(room.cuts[r] - starts[r]);
  }
  for (size_t r = 0; r < k && before < half; ++r) {
    const size_t take = std::min(half - before, size_t(room.equalEnds[r] - room.cuts[r]));
    room.cuts[r] += take;
    before += take;
  }
}

}  // namespace

void setSortBlockLinesForTesting(size_t lines) {
  sortBlockLines.store(lines == 0 ? kSortBlockLines : lines, std::memory_order_relaxed);
}

void sortTexts(std::span<LineHandle> texts, bool descending, std::atomic<int32_t>& progress,
               int32_t from, int32_t to) {
  progress.store(from, std::memory_order_relaxed);
  const size_t n = texts.size();
  // Sorted in blocks, then merged: beside the lines and their handles, the sort holds one more
  // set of handles (8 bytes a line), where entries for the whole list at once would take 24
  // bytes a line and their order 4 more. Before the merge writes them, those handles' memory
  // is the blocks' work space: two threads take an even number of blocks, at least eight, so
  // that the entries and ordered handles of one block each (32 bytes a line) fit in it.
  const size_t most = sortBlockLines.load(std::memory_order_relaxed);
  const size_t middle = twoHalvesMiddle(n);
  const size_t threads = middle < n ? 2 : 1;
  size_t blocks = std::max<size_t>(1, n / most + (n % most != 0));
  if (threads == 2) blocks = std::max(kSortBlocks, blocks + blocks % 2);
  const size_t blockLines = (n + blocks - 1) / blocks;
  std::vector<const LineHandle*> starts;
  std::vector<const LineHandle*> ends;
  for (size_t first = 0; first < n; first += blockLines) {
    starts.push_back(texts.data() + first);
    ends.push_back(texts.data() + std::min(n, first + blockLines));
  }
  const bool merging = starts.size() > 1;
  MergeRoom room(merging ? starts.size() : 0);
  constexpr size_t kBlockBytesPerLine = sizeof(TextEntry) + sizeof(LineHandle);
  static_assert(kBlockBytesPerLine % sizeof(LineHandle) == 0 &&
                alignof(TextEntry) <= alignof(LineHandle));
  const size_t workHandles =
      std::max(merging ? n : 0, threads * blockLines * kBlockBytesPerLine / sizeof(LineHandle));
  std::allocator<LineHandle> allocator;
  LineHandle* const work = allocator.allocate(workHandles);
  platform::adviseHugePages(work, workHandles * sizeof(LineHandle));

  const int32_t sorted = from + (to - from) / 2;
  onTwoHalves(n, [&](size_t first, size_t last, int half) {
    // Storage from an allocator holds the entries as objects of an implicit-lifetime type.
    LineHandle* const space =
        work + size_t(half) * blockLines * kBlockBytesPerLine / sizeof(LineHandle);
    auto* const entries = reinterpret_cast<TextEntry*>(space);
    LineHandle* const ordered = space + blockLines * sizeof(TextEntry) / sizeof(LineHandle);
    for (const LineHandle* start : starts) {
      const size_t at = size_t(start - texts.data());
      if (at < first || at >= last) continue;
      const size_t lines = std::min(blockLines, n - at);
      sortBlock(texts.subspan(at, lines), entries, ordered);
      if (half == 0) {
        const auto done = int64_t(at + lines);
        progress.store(from + int32_t(int64_t(sorted - from) * done / int64_t(n)),
                       std::memory_order_relaxed);
      }
    }
  });
  progress.store(sorted, std::memory_order_relaxed);
  if (merging) {
    const size_t k = starts.size();
    if (threads == 2) {
      cutHalfway(starts, ends, middle, room);
    } else {
      std::copy(ends.begin(), ends.end(), room.cuts.begin());
    }
    size_t firstHalf = 0;
    for (size_t r = 0; r < k; ++r) firstHalf += size_t(room.cuts[r] - starts[r]);
    const std::span<Run> runs(room.runs);
    const std::span<size_t> losers(room.losers);
    onTwoHalves(n, [&](size_t, size_t, int half) {
      if (half == 0) {
        mergeRuns(starts, room.cuts, runs.first(k), losers.first(k), work, &progress, sorted, to,
                  firstHalf);
      } else {
        mergeRuns(room.cuts, ends, runs.last(k), losers.last(k), work + firstHalf, nullptr, 0, 0,
                  n - firstHalf);
      }
    });
    // Equal lines are the same bytes, so the exact reverse is the descending order.
    onTwoHalves(n, [&](size_t first, size_t last, int) {
      for (size_t i = first; i < last; ++i) texts[i] = work[descending ? n - 1 - i : i];
    });
  } else if (descending) {
    std::reverse(texts.begin(), texts.end());
  }
  allocator.deallocate(work, workHandles);
  progress.store(to, std::memory_order_relaxed);
}

}  // namespace quorvan
