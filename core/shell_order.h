#pragma once
// The order in which the Shell sort engine (core/shell_sort.h) leaves a list, found in
// O(n log^2 n) whatever the keys, instead of by running the engine step by step.
//
// Why it works: within the pass of one gap, the engine runs an insertion sort on every chain
// (the positions that are equal modulo the gap), moving an element only past earlier elements
// that it must pass (a greater key ascending, a smaller one descending). When the comparison is
// a strict weak order the sorted prefix of a chain keeps every key that the element passes at
// its end, so each pass leaves each chain in the stable sorted order of that chain as it stood
// before the pass. Keys are replaced by their ranks, and a pass becomes a stable counting sort
// of small integers per chain. When the gap before was twice the gap, each chain is two chains
// of the pass before, interleaved and sorted, and the pass is their merge; the items then lie
// chain after chain, so that a merge reads and writes in order. Most passes move each element
// only a place or two, though: a pass is first run as the engine's insertion itself, by
// position, and only when its elements have moved too far (a bound linear in the list) does it
// stop and finish through the rank buckets: the stable sort of a chain whose prefix lies sorted
// is the stable sort of the chain as it was.
//
// Numbers that compare equal within a tolerance break transitivity. Sorted by value, the numbers
// fall into runs whose neighbours compare equal; a run whose ends also compare equal is one
// class of equal keys, any other run (a "loose" rank) needs the engine's own insertion, but only
// among the elements of that run within one chain: every element of another run compares by
// rank with all of it, so the prefix stays ordered by rank and an inserted element only ever
// meets elements of its own run. That insertion is replayed exactly on a balanced tree in
// O(log m) a step, since the elements an element passes are always those beyond a value bound.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/line_handle.h"
#include "core/text.h"

namespace quorvan {

// A comparison of two numbers giving 1, 0 or -1 that is antisymmetric, 0 for equal values and,
// for a fixed first value, never rises as the second rises (compareNumbers of the column sort).
using NumberCompare = int32_t (*)(double a, double b);

// Keys as ranks: ranks[i] (0 ... rankCount-1) orders element i's key among the others, equal
// keys sharing their rank. A rank marked in `looseRanks` stands for numbers that are not all
// equal to each other; their order among themselves is decided by `compare` on `values`
// (element i's value, viewed, not copied; or, when `valueIds` is given, values[k] is element
// valueIds[k]'s, ids ascending, which need only cover the elements of loose ranks).
struct RankedKeys {
  std::vector<uint32_t> ranks;
  uint32_t rankCount = 0;
  std::vector<uint8_t> looseRanks;  // one per rank, or empty when no rank is loose
  std::span<const double> values;
  std::span<const uint32_t> valueIds;
  NumberCompare compare = nullptr;
};

// An element as the engine's order moves it: its key's rank and its id. 8 bytes.
struct RankedElement {
  uint32_t rank;
  uint32_t id;
};

// Puts every chain of one pass in the stable order of its ranks somewhere other than memory,
// for an order that holds nothing but its elements.
class ChainSorter {
 public:
  virtual ~ChainSorter() = default;
  // items lie by position; each chain of `gap` (positions c, c + gap, ...) ends in the stable
  // order of its ranks: ascending, or descending when `descending`. False when it failed (the
  // sorter says why); the items are then lost.
  virtual bool sortChains(std::span<RankedElement> items, size_t gap, bool descending,
                          uint32_t rankCount) = 0;
};

// Room for n elements and nothing else.
std::unique_ptr<RankedElement[]> rankedElements(size_t n);

// shellSortOrder from the elements themselves: items[i] = {rank of element i, i} on entry, the
// keys' `ranks` left empty. With a sorter it holds 8 bytes an element, a pass that would need a
// second list going through it; without, the passes hold up to 32 bytes an element. On return
// (true) the items' memory holds n uint32_t from its start: where the engine puts each element
// (element i at 0-based position result[i]). False when the sorter failed.
bool shellSortDestinations(const RankedKeys& keys, size_t n,
                           std::unique_ptr<RankedElement[]>& items, bool descending,
                           ChainSorter* sorter, std::atomic<int32_t>* progress = nullptr,
                           int32_t from = 0, int32_t to = 0);

// Ranks of keys from their ascending order (orderByText, orderByNumber of core/fast_sort.h).
// Numbers must not be NaN.
RankedKeys rankTexts(std::span<const TextView> keys, std::span<const uint32_t> order);
RankedKeys rankTexts(std::span<const LineHandle> keys, std::span<const uint32_t> order);
// Ranks of keys that hold at most `most` distinct texts, found by looking every key up in a
// table of the texts met so far: only the distinct texts are sorted, not the keys. Nothing as
// soon as the keys turn out to hold more, which costs at most one walk over them.
std::optional<RankedKeys> rankFewTexts(std::span<const TextView> keys, size_t most);
std::optional<RankedKeys> rankFewTexts(std::span<const LineHandle> keys, size_t most);
RankedKeys rankNumbers(std::span<const double> values, std::span<const uint32_t> order,
                       NumberCompare compare);

// Where the engine puts every element: result[p] is the element (0-based) that
// shellSort(n, ..., descending) leaves at position p + 1 when its ComparePivot compares the
// keys. `progress`, when given, runs from `from` to `to` over the passes.
std::vector<uint32_t> shellSortOrder(const RankedKeys& keys, bool descending,
                                     std::atomic<int32_t>* progress = nullptr, int32_t from = 0,
                                     int32_t to = 0);

// The engine's order of text keys: their ranks (from a table when they hold few distinct texts,
// else from their sorted order) and shellSortOrder, or the sorted order itself when no two keys
// are equal.
std::vector<uint32_t> textShellSortOrder(std::span<const TextView> keys, bool descending,
                                         std::atomic<int32_t>* progress = nullptr, int32_t from = 0,
                                         int32_t to = 0);
std::vector<uint32_t> textShellSortOrder(std::span<const LineHandle> keys, bool descending,
                                         std::atomic<int32_t>* progress = nullptr, int32_t from = 0,
                                         int32_t to = 0);
// The same for numbers (not NaN), ranked from their sorted order by `compare`.
std::vector<uint32_t> numberShellSortOrder(std::span<const double> values, NumberCompare compare,
                                           bool descending,
                                           std::atomic<int32_t>* progress = nullptr,
                                           int32_t from = 0, int32_t to = 0);

}  // namespace quorvan
