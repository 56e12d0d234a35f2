#include "core/fast_sort.h"

#include <algorithm>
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

TextEntry entryOf(TextView text, uint32_t position) {
  const size_t size = text.size();
  TextEntry entry{};
  entry.first = bigEndianWord(text.data(), std::min<size_t>(8, size));
  if (size > 8) entry.second = bigEndianWord(text.data() + 8, std::min<size_t>(8, size - 8));
  entry.size = uint32_t(std::min<size_t>(size, UINT32_MAX));
  entry.position = position;
  return entry;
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
      n, [&](size_t first, size_t last, int) { std::sort(begin + first, begin + last, less); });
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

// The order of the texts. The entries' memory, of no more use once the order is known, is handed
// to `spentEntries` when given, to serve as scratch.
template <class Texts>
std::vector<uint32_t> orderTexts(Texts keys, std::unique_ptr<TextEntry[]>* spentEntries = nullptr) {
  const size_t n = keys.size();
  auto entries = freshArray<TextEntry>(n);
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    for (size_t i = first; i < last; ++i) entries[i] = entryOf(keys[i], uint32_t(i));
  });
  std::vector<uint32_t> order =
      sortedPositions(std::span(entries.get(), n), [keys](const TextEntry& a, const TextEntry& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        if (a.size <= 16 && b.size <= 16) return a.size < b.size;
        return compareText(keys[a.position], keys[b.position]) < 0;
      });
  if (spentEntries) *spentEntries = std::move(entries);
  return order;
}

template <class Texts>
bool noEqualTextNeighbours(Texts keys, std::span<const uint32_t> order) {
  for (size_t i = 1; i < order.size(); ++i) {
    if (compareText(keys[order[i - 1]], keys[order[i]]) == 0) return false;
  }
  return true;
}

// Gathers in two halves at once: the reads are scattered, and two cores wait on twice as many.
// The ordered handles go first to `scratch` (room for texts.size() handles) when given, else to
// a new block.
template <class Handle>
void putInOrder(std::span<Handle> texts, std::span<const uint32_t> order, void* scratch = nullptr) {
  static_assert(std::is_trivially_copyable_v<Handle> && std::is_trivially_destructible_v<Handle>);
  const size_t n = texts.size();
  std::allocator<Handle> allocator;
  Handle* fresh = scratch ? nullptr : allocator.allocate(n);
  if (fresh) platform::adviseHugePages(fresh, n * sizeof(Handle));
  Handle* ordered = fresh ? fresh : static_cast<Handle*>(scratch);
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    for (size_t i = first; i < last; ++i) std::construct_at(ordered + i, texts[order[i]]);
  });
  onTwoHalves(n, [&](size_t first, size_t last, int) {
    std::copy(ordered + first, ordered + last, texts.begin() + std::ptrdiff_t(first));
  });
  if (fresh) allocator.deallocate(fresh, n);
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

void sortTexts(std::span<LineHandle> texts, bool descending, std::atomic<int32_t>& progress,
               int32_t from, int32_t to) {
  progress.store(from, std::memory_order_relaxed);
  // The spent entries (24 bytes a line, already in memory) take the ordered handles: no fresh
  // pages for them.
  static_assert(sizeof(TextEntry) >= sizeof(LineHandle) &&
                alignof(TextEntry) >= alignof(LineHandle));
  std::unique_ptr<TextEntry[]> spent;
  std::vector<uint32_t> order = orderTexts(std::span<const LineHandle>(texts), &spent);
  progress.store(from + (to - from) * 8 / 10, std::memory_order_relaxed);
  // Equal lines are the same bytes, so the exact reverse is the descending order.
  if (descending) std::reverse(order.begin(), order.end());
  putInOrder(texts, order, spent.get());
  progress.store(to, std::memory_order_relaxed);
}

}  // namespace quorvan
