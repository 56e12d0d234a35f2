#include "core/shell_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>
#include <type_traits>

#include "core/compare_text.h"
#include "core/duplicate_table.h"
#include "core/fast_sort.h"
#include "core/two_halves.h"
#include "platform/memory.h"

namespace quorvan {
namespace {

// Chains this short are sorted by the engine's own insertion: at most a few moves per element.
constexpr size_t kShortChain = 16;
// The same when the passes go through a ChainSorter: its passes cost more than in memory, and
// what it holds a chain (a row count) stays small beside the elements.
constexpr size_t kSortedOutsideShortChain = 32;

// Keys with at most this many ranks are sorted chain by chain in a table of counts, which costs
// no more than a merge and skips the passes that move nothing; more are merged where they can.
constexpr uint32_t kFewRanks = 16;

// From this many chains a pass sorts half of them on each of two threads.
constexpr size_t kChainsToSplit = 64;

// A pass is first tried as the engine's own insertion, by position, which costs least when
// elements move a few places, as they mostly do in a Shell sort. It gives up once its elements
// have moved more than this many places each on average (past a small allowance): routing the
// elements through their rank buckets then costs less.
constexpr uint64_t kInsertionMovesPerItem = 2;
constexpr uint64_t kInsertionMovesAllowance = 256;
// A pass whose elements moved at most this many quarter places each on average was cheaper as
// insertion than the merge it could have been; past it the next passes are merged while they
// can be.
constexpr uint64_t kCheapInsertionMoves = 3;
// Gaps up to this many items: a row of the list (32 KiB) stays in the first caches.
constexpr size_t kGapInCache = 4096;

// Ranks are bucketed through groups of neighbouring ranks, at most 2^this many groups, when they
// are more than that.
constexpr unsigned kRankGroupBits = 10;

// Keys with at most this many distinct texts are ranked from a table of those texts, which
// stays in cache (1 MiB); past it sorting the keys costs less than the table's misses.
constexpr size_t kFewDistinctTexts = size_t(1) << 16;

using Item = RankedElement;

// An element on its way through the rank buckets of one pass, with the chain it came from.
struct Routed {
  uint32_t rank;
  uint32_t id;
  uint32_t chain;
};

// The engine's insertion over values v[0 ... m-1], replayed on a treap ordered by position:
// element k goes right behind the last element that it does not pass. Every subtree knows its
// extreme value (the smallest ascending, the largest descending), which tells whether it holds
// an element that stops the new one, since the elements that one passes are those beyond a
// bound. Returns the final order of the elements.
class InsertionTree {
 public:
  InsertionTree(std::span<const double> v, NumberCompare compare, bool descending)
      : v_(v),
        compare_(compare),
        want_(descending ? 1 : -1),
        descending_(descending),
        left_(v.size(), -1),
        right_(v.size(), -1),
        priority_(v.size()),
        extreme_(v.begin(), v.end()) {
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (uint32_t& p : priority_) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      p = uint32_t(state >> 32);
    }
  }

  std::vector<uint32_t> order() {
    int32_t root = -1;
    for (int32_t k = 0; k < int32_t(v_.size()); ++k) {
      int32_t before = -1;
      int32_t after = -1;
      split(root, v_[size_t(k)], before, after);
      root = merge(merge(before, k), after);
    }
    std::vector<uint32_t> result;
    result.reserve(v_.size());
    std::vector<int32_t> stack;
    for (int32_t t = root; t >= 0 || !stack.empty();) {
      if (t >= 0) {
        stack.push_back(t);
        t = left_[size_t(t)];
        continue;
      }
      t = stack.back();
      stack.pop_back();
      result.push_back(uint32_t(t));
      t = right_[size_t(t)];
    }
    return result;
  }

 private:
  bool stops(double x, double y) const { return compare_(x, y) != want_; }
  double outer(double a, double b) const { return descending_ ? std::max(a, b) : std::min(a, b); }
  void update(int32_t t) {
    double e = v_[size_t(t)];
    if (left_[size_t(t)] >= 0) e = outer(e, extreme_[size_t(left_[size_t(t)])]);
    if (right_[size_t(t)] >= 0) e = outer(e, extreme_[size_t(right_[size_t(t)])]);
    extreme_[size_t(t)] = e;
  }
  // Cuts t into the elements up to the last one that stops x, and the rest.
  void split(int32_t t, double x, int32_t& before, int32_t& after) {
    if (t < 0) {
      before = after = -1;
      return;
    }
    const int32_t r = right_[size_t(t)];
    if ((r >= 0 && stops(x, extreme_[size_t(r)])) || stops(x, v_[size_t(t)])) {
      split(r, x, right_[size_t(t)], after);
      before = t;
    } else {
      split(left_[size_t(t)], x, before, left_[size_t(t)]);
      after = t;
    }
    update(t);
  }
  int32_t merge(int32_t a, int32_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (priority_[size_t(a)] > priority_[size_t(b)]) {
      right_[size_t(a)] = merge(right_[size_t(a)], b);
      update(a);
      return a;
    }
    left_[size_t(b)] = merge(a, left_[size_t(b)]);
    update(b);
    return b;
  }

  std::span<const double> v_;
  NumberCompare compare_;
  int32_t want_;
  bool descending_;
  std::vector<int32_t> left_;
  std::vector<int32_t> right_;
  std::vector<uint32_t> priority_;
  std::vector<double> extreme_;
};

// The final order of one chain's run of loose values: the engine's insertion step by step while
// it stays cheap, the tree otherwise.
std::vector<uint32_t> insertionOrder(std::span<const double> v, NumberCompare compare,
                                     bool descending) {
  const int32_t want = descending ? 1 : -1;
  const size_t m = v.size();
  std::vector<uint32_t> order;
  order.reserve(m);
  size_t budget = 32 * m + 256;
  for (size_t k = 0; k < m; ++k) {
    size_t j = k;
    order.push_back(uint32_t(k));
    while (j > 0 && compare(v[k], v[order[j - 1]]) == want) {
      order[j] = order[j - 1];
      --j;
      if (--budget == 0) return InsertionTree(v, compare, descending).order();
    }
    order[j] = uint32_t(k);
  }
  return order;
}

template <class Item>
std::unique_ptr<Item[]> freshItems(size_t n) {
  static_assert(std::is_trivially_default_constructible_v<Item>);
  std::unique_ptr<Item[]> items(new Item[n]);
  platform::adviseHugePages(items.get(), n * sizeof(Item));
  return items;
}

// The chains of one gap laid out one after another: the first n % gap chains hold one item
// more than the others.
struct Chains {
  Chains(size_t n, size_t gap) : shortLength(n / gap), longChains(n % gap) {}
  size_t start(size_t chain) const { return chain * shortLength + std::min(chain, longChains); }
  size_t length(size_t chain) const { return shortLength + (chain < longChains ? 1 : 0); }
  size_t shortLength;
  size_t longChains;
};

class ShellOrder {
 public:
  ShellOrder(const RankedKeys& keys, bool descending)
      : keys_(keys),
        descending_(descending),
        want_(descending ? 1 : -1),
        n_(keys.ranks.size()),
        hasLoose_(!keys.looseRanks.empty()),
        items_(freshItems<Item>(n_)) {
    for (size_t i = 0; i < n_; ++i) items_[i] = {keys.ranks[i], uint32_t(i)};
  }
  // The elements given, every pass that needs a second list sorted by `sorter` when there is
  // one.
  ShellOrder(const RankedKeys& keys, size_t n, std::unique_ptr<Item[]> items, bool descending,
             ChainSorter* sorter)
      : keys_(keys),
        descending_(descending),
        want_(descending ? 1 : -1),
        n_(n),
        hasLoose_(!keys.looseRanks.empty()),
        items_(std::move(items)),
        sorter_(sorter) {}

  // run() for elements sorted through a ChainSorter: false when it failed. The items are given
  // back holding each element's destination.
  bool runToDestinations(std::atomic<int32_t>* progress, int32_t from, int32_t to,
                         std::unique_ptr<Item[]>& items) {
    walkPasses(progress, from, to);
    if (failed_) return false;
    // The order (element at each position) into the upper half of the memory, from the last
    // position down: each write lands on an item already read. Then the destinations below it.
    auto* words = reinterpret_cast<uint32_t*>(items_.get());
    for (size_t p = n_; p-- > 0;) words[n_ + p] = items_[p].id;
    for (size_t p = 0; p < n_; ++p) words[words[n_ + p]] = uint32_t(p);
    items = std::move(items_);
    return true;
  }

  std::vector<uint32_t> run(std::atomic<int32_t>* progress, int32_t from, int32_t to) {
    walkPasses(progress, from, to);
    std::vector<uint32_t> order(n_);
    for (size_t i = 0; i < n_; ++i) order[i] = items_[i].id;
    return order;
  }

 private:
  void walkPasses(std::atomic<int32_t>* progress, int32_t from, int32_t to) {
    int32_t passes = 0;
    for (size_t gap = n_ / 2; gap >= 1; gap /= 2) ++passes;
    int32_t done = 0;
    for (size_t gap = n_ / 2; gap >= 1; gap /= 2) {
      const bool moved = chainGap_ == 2 * gap ? mergeChains(gap) : pass(gap);
      // A pass that moves nothing may find the whole list in order, which every pass left
      // keeps as it is (unless loose runs of numbers pass each other).
      if (failed_) return;
      if (!moved && gap > 1 && !hasLoose_) {
        toPositions();
        if (inOrder()) break;
      }
      // The next pass's chains are this pass's chains taken in pairs: lay them out for it,
      // unless insertion by position has been doing the passes (or a sorter does them).
      if (!sorter_ && gap % 2 == 0 && chainGap_ != gap && mergesPay() && !insertionPays()) {
        toChains(gap);
      }
      ++done;
      if (progress) {
        progress->store(from + int32_t(int64_t(to - from) * done / passes),
                        std::memory_order_relaxed);
      }
    }
    toPositions();
    if (progress) progress->store(to, std::memory_order_relaxed);
  }

  bool loose(uint32_t rank) const { return hasLoose_ && keys_.looseRanks[rank]; }
  double valueOf(uint32_t id) const {
    if (keys_.valueIds.empty()) return keys_.values[id];
    const auto at = std::lower_bound(keys_.valueIds.begin(), keys_.valueIds.end(), id);
    return keys_.values[size_t(at - keys_.valueIds.begin())];
  }
  // True when the engine moves x (as pivot) past y.
  bool passes(Item x, Item y) const {
    if (x.rank != y.rank) return descending_ ? x.rank > y.rank : x.rank < y.rank;
    return loose(x.rank) && keys_.compare(valueOf(x.id), valueOf(y.id)) == want_;
  }
  // True when no element passes the one before it.
  bool inOrder() const {
    for (size_t p = 1; p < n_; ++p) {
      if (passes(items_[p], items_[p - 1])) return false;
    }
    return true;
  }

  // Calls work(firstChain, lastChain) for all the chains of a pass, or for half of them on each
  // of two threads: chains are sorted independently, and the halves of a row lie at least a few
  // cache lines apart.
  template <class Work>
  void onChainHalves(size_t gap, Work work) const {
    if (gap < kChainsToSplit || twoHalvesMiddle(n_) == n_) {
      work(size_t(0), gap);
      return;
    }
    onTwoHalves(n_, [&](size_t, size_t, int half) {
      if (half == 0) {
        work(size_t(0), gap / 2);
      } else {
        work(gap / 2, gap);
      }
    });
  }

  // Position of a rank's bucket in the order of the pass (rankCount - 1 - rank descending,
  // without a branch).
  uint32_t bucketOf(uint32_t rank) const { return (rank ^ bucketFlip_) + bucketBase_; }

  bool mergesPay() const { return keys_.rankCount > kFewRanks; }
  // Loose runs of numbers need their own insertion after a pass, which a pass that gave up
  // half way would not replay exactly.
  bool insertionFirst() const { return !hasLoose_ && insertionsToSkip_ == 0; }
  // True when the passes go on by insertion, rather than being laid out for merges.
  bool insertionPays() const { return insertionFirst() && insertionCheap_; }

  // Lays the items, which lie by position, out chain after chain for `gap` (above 1).
  void toChains(size_t gap) {
    relayout<true>(gap);
    chainGap_ = gap;
  }

  // Puts the items back by position.
  void toPositions() {
    if (chainGap_ == 1) return;
    relayout<false>(chainGap_);
    chainGap_ = 1;
  }

  // Moves the items between their positions and the chains of `gap` laid out one after
  // another, in tiles of kTile chains by kTile rows, which stay in cache at both ends.
  template <bool kToChains>
  void relayout(size_t gap) {
    constexpr size_t kTile = 32;
    if (!spare_) spare_ = freshItems<Item>(n_);
    const Chains chains(n_, gap);
    const size_t rows = chains.length(0);
    onChainHalves(gap, [&](size_t firstChain, size_t lastChain) {
      for (size_t tileChain = firstChain; tileChain < lastChain; tileChain += kTile) {
        const size_t tileChains = std::min(tileChain + kTile, lastChain);
        for (size_t tileRow = 0; tileRow < rows; tileRow += kTile) {
          for (size_t chain = tileChain; chain < tileChains; ++chain) {
            const size_t start = chains.start(chain);
            const size_t end = std::min(tileRow + kTile, chains.length(chain));
            for (size_t row = tileRow; row < end; ++row) {
              if constexpr (kToChains) {
                spare_[start + row] = items_[row * gap + chain];
              } else {
                spare_[row * gap + chain] = items_[start + row];
              }
            }
          }
        }
      }
    });
    std::swap(items_, spare_);
  }

  // The pass of `gap` when the items lie chain after chain for twice the gap: each chain of
  // `gap` is the two chains c and c + gap of the gap before, interleaved, and both are sorted,
  // so the stable sort of the chain is their merge. An element of the first stands at an even
  // index of the chain, one of the second at an odd one, and equal ranks go by index. False when
  // nothing moved.
  bool mergeChains(size_t gap) {
    if (!spare_) spare_ = freshItems<Item>(n_);
    const Chains before(n_, 2 * gap);
    const Chains after(n_, gap);
    const auto firstOf = [&](size_t chain) { return &items_[before.start(chain)]; };
    const auto secondOf = [&](size_t chain) { return &items_[before.start(chain + gap)]; };
    uint64_t moved[2] = {0, 0};
    if (gap >= kChainsToSplit || twoHalvesMiddle(n_) == n_) {
      onChainHalves(gap, [&](size_t firstChain, size_t lastChain) {
        uint64_t changed = 0;
        for (size_t chain = firstChain; chain < lastChain; ++chain) {
          changed |= mergeRun(firstOf(chain), 0, before.length(chain), secondOf(chain), 0,
                              before.length(chain + gap), &spare_[after.start(chain)]);
        }
        moved[firstChain == 0 ? 0 : 1] = changed;
      });
    } else {
      // Few long chains: each thread merges one half of every chain's output.
      std::vector<uint64_t> firstTaken(gap);
      for (size_t chain = 0; chain < gap; ++chain) {
        firstTaken[chain] = firstTakenInHalf(firstOf(chain), before.length(chain), secondOf(chain),
                                             before.length(chain + gap), after.length(chain) / 2);
      }
      onTwoHalves(n_, [&](size_t, size_t, int half) {
        uint64_t changed = 0;
        for (size_t chain = 0; chain < gap; ++chain) {
          const uint64_t aLength = before.length(chain);
          const uint64_t bLength = before.length(chain + gap);
          const uint64_t i = firstTaken[chain];
          const uint64_t j = after.length(chain) / 2 - i;
          Item* out = &spare_[after.start(chain)];
          changed |= half == 0
                         ? mergeRun(firstOf(chain), 0, i, secondOf(chain), 0, j, out)
                         : mergeRun(firstOf(chain), i, aLength, secondOf(chain), j, bLength, out);
        }
        moved[half] = changed;
      });
    }
    std::swap(items_, spare_);
    chainGap_ = gap;
    if (hasLoose_) settleLooseRuns(gap);
    return (moved[0] | moved[1]) != 0;
  }

  // Where an element of a chain goes in the merge: by rank in the order of the pass, then by
  // its index in the chain (2i for a[i], 2j + 1 for b[j]).
  uint64_t mergeKey(Item item, uint64_t index) const {
    return uint64_t(bucketOf(item.rank)) << 32 | index;
  }

  // How many of a's elements are among the first `count` of the merge of a and b.
  uint64_t firstTakenInHalf(const Item* a, uint64_t aLength, const Item* b, uint64_t bLength,
                            uint64_t count) const {
    uint64_t low = count > bLength ? count - bLength : 0;
    uint64_t high = std::min(count, aLength);
    while (low < high) {
      const uint64_t middle = (low + high) / 2;
      const uint64_t j = count - middle - 1;
      if (mergeKey(a[middle], 2 * middle) < mergeKey(b[j], 2 * j + 1)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  }

  // Merges a[i ... aLast) and b[j ... bLast) into out[i + j ...]; non-zero when an element
  // leaves its place in the chain.
  uint64_t mergeRun(const Item* a, uint64_t i, uint64_t aLast, const Item* b, uint64_t j,
                    uint64_t bLast, Item* out) const {
    uint64_t moved = 0;
    // Without branches: which side goes next is as good as random.
    while (i < aLast && j < bLast) {
      const Item x = a[i];
      const Item y = b[j];
      const uint64_t aKey = mergeKey(x, 2 * i);
      const uint64_t bKey = mergeKey(y, 2 * j + 1);
      const uint64_t takeB = bKey < aKey ? 1 : 0;
      const uint64_t xBits = std::bit_cast<uint64_t>(x);
      const uint64_t yBits = std::bit_cast<uint64_t>(y);
      out[i + j] = std::bit_cast<Item>(xBits ^ ((xBits ^ yBits) & (0 - takeB)));
      moved |= (aKey ^ ((aKey ^ bKey) & (0 - takeB)) ^ (i + j)) & 0xFFFFFFFFu;
      j += takeB;
      i += 1 - takeB;
    }
    for (; i < aLast; ++i) {
      out[i + j] = a[i];
      moved |= (2 * i) ^ (i + j);
    }
    for (; j < bLast; ++j) {
      out[i + j] = b[j];
      moved |= (2 * j + 1) ^ (i + j);
    }
    return moved;
  }

  // One pass of the engine; false when it moves nothing.
  bool pass(size_t gap) {
    toPositions();
    // A chain in which no element passes its predecessor is left as it is.
    size_t p = gap;
    while (p < n_ && !passes(items_[p], items_[p - gap])) ++p;
    if (p == n_) return false;
    const bool shortChains =
        (n_ + gap - 1) / gap <= (sorter_ ? kSortedOutsideShortChain : kShortChain);
    if (shortChains || insertionFirst()) {
      if (insertByPosition(gap, !shortChains)) {
        insertionBackOff_ = 1;
        return true;
      }
      // The chains' prefixes now lie sorted, which a stable sort of each chain keeps. After a
      // pass that gave up, the next ones (twice as many each time) go straight to the buckets,
      // so that keys on which insertion never pays lose little to it.
      insertionsToSkip_ = insertionBackOff_;
      insertionBackOff_ *= 2;
    } else if (insertionsToSkip_ > 0) {
      --insertionsToSkip_;
    }
    if (sorter_) {
      failed_ = !sorter_->sortChains({items_.get(), n_}, gap, descending_, keys_.rankCount);
      if (failed_) return true;
    } else if (gap * size_t(keys_.rankCount) <= n_) {
      sortByChainAndRank(gap);
    } else {
      sortByRankThenChain(gap);
    }
    if (hasLoose_) settleLooseRuns(gap);
    return true;
  }

  // The engine's insertion on every chain of `gap`, by position. When `budgeted` it gives up
  // once the elements have moved kInsertionMovesPerItem places each on average, returning false
  // with each chain's prefix sorted and the rest as it was. Notes whether the pass was cheap.
  bool insertByPosition(size_t gap, bool budgeted) {
    if (hasLoose_) {
      return insertWith(gap, budgeted, [this](Item x, Item y) { return passes(x, y); });
    }
    if (descending_)
      return insertWith(gap, budgeted, [](Item x, Item y) { return x.rank > y.rank; });
    return insertWith(gap, budgeted, [](Item x, Item y) { return x.rank < y.rank; });
  }

  // insertByPosition with `passes` telling whether x passes y.
  template <class Passes>
  bool insertWith(size_t gap, bool budgeted, Passes passes) {
    bool done[2] = {true, true};
    uint64_t moved[2] = {0, 0};
    // Few chains are cut across, each thread taking half of every chain (when keys are ranks
    // alone: the second half's elements are then inserted into the first half's until one
    // stays, which only holds for a strict order).
    const size_t middle = twoHalvesMiddle(n_);
    const bool byRows = gap < kChainsToSplit && middle < n_ && !hasLoose_;
    if (byRows) {
      onTwoHalves(n_, [&](size_t first, size_t last, int half) {
        done[half] = insertRows(first, last, gap, 0, gap, budgeted, passes, moved[half]);
      });
    } else {
      onChainHalves(gap, [&](size_t firstChain, size_t lastChain) {
        const int half = firstChain == 0 ? 0 : 1;
        done[half] = insertRows(0, n_, gap, firstChain, lastChain, budgeted, passes, moved[half]);
      });
    }
    uint64_t total = moved[0] + moved[1];
    bool finished = done[0] && done[1];
    if (finished && byRows) finished = joinRowHalves(gap, middle, budgeted, passes, total);
    // Where a row of the list stays in cache a move costs less: twice as many still pay.
    const uint64_t quarters = kCheapInsertionMoves * (gap <= kGapInCache ? 2 : 1);
    insertionCheap_ = total / gap <= n_ * quarters / 4;
    return finished;
  }

  // Insertion on the chains [firstChain, lastChain) of the items [begin, end), row by row;
  // `movedOut` gets the positions that the elements moved by. False when the budget ran out,
  // checked after every row.
  template <class Passes>
  bool insertRows(size_t begin, size_t end, size_t gap, size_t firstChain, size_t lastChain,
                  bool budgeted, Passes passes, uint64_t& movedOut) {
    // Counted in positions, a place in a chain being `gap` of them.
    const uint64_t allowedPerRow = kInsertionMovesPerItem * (lastChain - firstChain) * gap;
    uint64_t allowed = kInsertionMovesAllowance * gap;
    // Counted here and handed out at the end: the two halves' counts share a cache line.
    uint64_t moved = 0;
    const size_t bottom = begin + gap;
    for (size_t row = bottom; row < end; row += gap) {
      const size_t rowEnd = std::min(end - row, lastChain);
      for (size_t i = row + firstChain; i < row + rowEnd; ++i) {
        moved += i - insertAt(i, gap, bottom, passes);
      }
      allowed += allowedPerRow;
      if (budgeted && moved > allowed) break;
    }
    movedOut = moved;
    return !budgeted || moved <= allowed;
  }

  // The engine's insertion of the element at position i into its chain, going no lower than
  // position bottom - gap; returns where it went.
  template <class Passes>
  size_t insertAt(size_t i, size_t gap, size_t bottom, Passes passes) {
    const Item x = items_[i];
    size_t j = i;
    while (j >= bottom && passes(x, items_[j - gap])) {
      items_[j] = items_[j - gap];
      j -= gap;
    }
    items_[j] = x;
    return j;
  }

  // Both halves of every chain lie sorted: inserts the second half's elements of each chain in
  // order until one stays where it is, as all after it then do.
  template <class Passes>
  bool joinRowHalves(size_t gap, size_t middle, bool budgeted, Passes passes, uint64_t& moved) {
    const uint64_t allowed = (kInsertionMovesPerItem * n_ + kInsertionMovesAllowance) * gap;
    for (size_t chain = 0; chain < gap; ++chain) {
      for (size_t i = middle + chain; i < n_; i += gap) {
        const size_t j = insertAt(i, gap, gap, passes);
        if (j == i) break;
        moved += i - j;
        if (budgeted && moved > allowed) return false;
      }
    }
    return true;
  }

  // One table of counts per (chain, rank): where each element of a chain goes, in one pass.
  void sortByChainAndRank(size_t gap) {
    const size_t ranks = keys_.rankCount;
    std::vector<uint32_t> slots(gap * ranks, 0);
    if (!spare_) spare_ = freshItems<Item>(n_);
    // The chains [firstChain, lastChain), row by row.
    const auto sortChains = [&](size_t firstChain, size_t lastChain) {
      for (size_t row = 0; row < n_; row += gap) {
        const size_t end = std::min(n_ - row, lastChain);
        for (size_t chain = firstChain; chain < end; ++chain) {
          ++slots[chain * ranks + bucketOf(items_[row + chain].rank)];
        }
      }
      for (size_t chain = firstChain; chain < lastChain; ++chain) {
        uint32_t sum = 0;
        for (size_t b = 0; b < ranks; ++b) {
          const uint32_t count = slots[chain * ranks + b];
          slots[chain * ranks + b] = sum;
          sum += count;
        }
      }
      for (size_t row = 0; row < n_; row += gap) {
        const size_t end = std::min(n_ - row, lastChain);
        for (size_t chain = firstChain; chain < end; ++chain) {
          const Item item = items_[row + chain];
          const size_t slot = slots[chain * ranks + bucketOf(item.rank)]++;
          spare_[chain + slot * gap] = item;
        }
      }
    };
    onChainHalves(gap, sortChains);
    std::swap(items_, spare_);
  }

  // Many chains and ranks: every element goes through the bucket of its rank, taken in position
  // order so that a bucket holds each chain's elements in the chain's order, then on to its place
  // in its chain. Many ranks are bucketed in two steps: first into groups of neighbouring ranks,
  // few enough that the groups' write heads stay in cache, then each group (in cache) into the
  // order of its ranks. One step straight into the ranks' buckets would write every element to a
  // place anywhere in the list, a trip to memory each, which grows dearer as the list outgrows
  // the caches and the pages the processor keeps track of.
  void sortByRankThenChain(size_t gap) {
    if (bucketStarts_.empty()) {
      bucketStarts_.assign(size_t(keys_.rankCount) + 1, 0);
      for (size_t i = 0; i < n_; ++i) ++bucketStarts_[bucketOf(items_[i].rank) + 1];
      for (size_t b = 1; b < bucketStarts_.size(); ++b) bucketStarts_[b] += bucketStarts_[b - 1];
    }
    if (!routed_) routed_ = freshItems<Routed>(n_);
    const int lowBits = std::max(0, int(std::bit_width(keys_.rankCount - 1)) - int(kRankGroupBits));
    const size_t groups = (size_t(keys_.rankCount - 1) >> lowBits) + 1;
    std::vector<uint32_t> groupStarts(groups + 1);
    for (size_t g = 0; g <= groups; ++g) {
      groupStarts[g] = bucketStarts_[std::min(g << lowBits, size_t(keys_.rankCount))];
    }
    // Both steps run on two halves at once, whose waits on memory overlap: the second half's
    // lines of a group (or chain) go right after the first half's, which are counted first.
    // Counting the buckets costs about what it saves when keys have two lines or fewer.
    const size_t middle = 2 * size_t(keys_.rankCount) < n_ ? twoHalvesMiddle(n_) : n_;
    const auto onHalves = [&](auto&& work) {
      if (middle < n_) {
        onTwoHalves(n_, work);
      } else {
        work(size_t(0), n_, 0);
      }
    };
    std::vector<uint32_t> fill[2];
    fill[0].assign(groupStarts.begin(), groupStarts.end() - 1);
    if (middle < n_) {
      fill[1] = fill[0];
      for (size_t p = 0; p < middle; ++p) ++fill[1][bucketOf(items_[p].rank) >> lowBits];
    }
    onHalves([&](size_t first, size_t last, int half) {
      std::vector<uint32_t>& groupFill = fill[half];
      for (size_t p = first, chain = first % gap; p < last; ++p) {
        const Item item = items_[p];
        routed_[groupFill[bucketOf(item.rank) >> lowBits]++] = {item.rank, item.id,
                                                                uint32_t(chain)};
        if (++chain == gap) chain = 0;
      }
    });
    // Into positions, in the order of the ranks (each thread taking whole groups): the chains
    // fill their rows at about the same pace, so the writes stay within a band of rows, where
    // writes into chains laid out one after another would spread over the whole list.
    size_t middleGroup = groups;
    if (middle < n_) {
      middleGroup =
          size_t(std::lower_bound(groupStarts.begin(), groupStarts.end() - 1, uint32_t(middle)) -
                 groupStarts.begin());
    }
    std::vector<uint32_t> rows[2];
    rows[0].assign(gap, 0);
    if (middle < n_) {
      rows[1] = rows[0];
      for (size_t k = 0; k < groupStarts[middleGroup]; ++k) ++rows[1][routed_[k].chain];
    }
    if (lowBits > 0 && !spare_) spare_ = freshItems<Item>(n_);
    // Where each element of a group stands in the order of the ranks (spare_ is free between
    // passes), found from the ranks' own bucket starts.
    auto* ranked = reinterpret_cast<uint32_t*>(spare_.get());
    std::vector<uint32_t> bucketFill;
    if (lowBits > 0) bucketFill.assign(bucketStarts_.begin(), bucketStarts_.end() - 1);
    onHalves([&](size_t, size_t, int half) {
      std::vector<uint32_t>& chainRows = rows[half];
      const size_t firstGroup = half == 0 ? 0 : middleGroup;
      const size_t lastGroup = half == 0 && middle < n_ ? middleGroup : groups;
      for (size_t g = firstGroup; g < lastGroup; ++g) {
        const uint32_t begin = groupStarts[g];
        const uint32_t end = groupStarts[g + 1];
        if (lowBits > 0) {
          for (uint32_t k = begin; k < end; ++k)
            ranked[bucketFill[bucketOf(routed_[k].rank)]++] = k;
        }
        for (uint32_t k = begin; k < end; ++k) {
          const Routed r = routed_[lowBits > 0 ? ranked[k] : k];
          items_[r.chain + size_t(chainRows[r.chain]++) * gap] = {r.rank, r.id};
        }
      }
    });
  }

  // The pass left each chain's elements of a loose rank together in arrival order;
  // the engine's insertion orders them among themselves.
  void settleLooseRuns(size_t gap) {
    std::vector<Item> run;
    std::vector<double> values;
    const bool chained = chainGap_ == gap;
    const Chains chains(n_, gap);
    for (size_t chain = 0; chain < gap && chain < n_; ++chain) {
      // The chain's items: by position, or one after another.
      const size_t first = chained ? chains.start(chain) : chain;
      const size_t step = chained ? 1 : gap;
      const size_t end = first + step * chains.length(chain);
      for (size_t p = first; p < end;) {
        const uint32_t rank = items_[p].rank;
        if (!loose(rank)) {
          p += step;
          continue;
        }
        run.clear();
        values.clear();
        size_t last = p;
        for (; last < end && items_[last].rank == rank; last += step) {
          run.push_back(items_[last]);
          values.push_back(valueOf(items_[last].id));
        }
        const std::vector<uint32_t> order = insertionOrder(values, keys_.compare, descending_);
        for (size_t j = 0; j < order.size(); ++j) items_[p + j * step] = run[order[j]];
        p = last;
      }
    }
  }

  const RankedKeys& keys_;
  bool descending_;
  int32_t want_;
  size_t n_;
  bool hasLoose_;
  std::unique_ptr<Item[]> items_;
  std::unique_ptr<Item[]> spare_;
  std::unique_ptr<Routed[]> routed_;
  std::vector<uint32_t> bucketStarts_;
  // Passes that need a second list go through it, when given.
  ChainSorter* sorter_ = nullptr;
  bool failed_ = false;
  // The items lie by position (1), or chain after chain for this gap, ready for a merge.
  size_t chainGap_ = 1;
  // Passes left to route before insertion is tried again, and how many after it next gives up.
  size_t insertionsToSkip_ = 0;
  size_t insertionBackOff_ = 1;
  bool insertionCheap_ = true;
  uint32_t bucketFlip_ = descending_ ? ~uint32_t(0) : 0;
  uint32_t bucketBase_ = descending_ ? keys_.rankCount : 0;
};

inline const void* bytesOf(const TextView& text) { return text.data(); }
inline const void* bytesOf(const LineHandle& line) { return line.address(); }

// Keys this far ahead in the order have their bytes fetched, and twice as far their views: the
// order visits the keys at random, and the comparisons would otherwise wait on every one.
constexpr size_t kRankAhead = 16;

template <class Texts>
RankedKeys rankTextsInOrder(Texts keys, std::span<const uint32_t> order) {
  RankedKeys ranked;
  ranked.ranks.resize(keys.size());
  uint32_t rank = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + 2 * kRankAhead < order.size()) __builtin_prefetch(&keys[order[k + 2 * kRankAhead]]);
    if (k + kRankAhead < order.size()) __builtin_prefetch(bytesOf(keys[order[k + kRankAhead]]));
    if (k > 0 && !sameText(keys[order[k - 1]], keys[order[k]])) ++rank;
    ranked.ranks[order[k]] = rank;
  }
  ranked.rankCount = order.empty() ? 0 : rank + 1;
  return ranked;
}

template <class Texts>
std::optional<RankedKeys> rankFewTextsIn(Texts keys, size_t most) {
  // Open addressing, at most half full: the hash's top half tells texts apart before their
  // bytes are compared, `distinct` counts from 1 (0 marks a free slot).
  struct Slot {
    uint32_t check;
    uint32_t distinct;
  };
  size_t slotCount = 2;
  while (slotCount < 2 * most) slotCount *= 2;
  const size_t mask = slotCount - 1;
  std::vector<Slot> slots(slotCount, Slot{0, 0});
  std::vector<uint32_t> firstHolder;  // an element holding each distinct text
  const uint64_t seed = drawHashSeed(slots.data());
  RankedKeys ranked;
  ranked.ranks.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const TextView text = keys[i];
    const uint64_t hash = textHash(text, seed);
    const auto check = uint32_t(hash >> 32);
    size_t s = size_t(hash) & mask;
    for (;; s = (s + 1) & mask) {
      Slot& slot = slots[s];
      if (slot.distinct == 0) {
        if (firstHolder.size() == most) return std::nullopt;
        firstHolder.push_back(uint32_t(i));
        slot = {check, uint32_t(firstHolder.size())};
        break;
      }
      if (slot.check == check && sameText(keys[firstHolder[slot.distinct - 1]], text)) {
        break;
      }
    }
    ranked.ranks[i] = slots[s].distinct - 1;
  }
  std::vector<uint32_t> byText(firstHolder.size());
  std::iota(byText.begin(), byText.end(), 0u);
  std::sort(byText.begin(), byText.end(), [&](uint32_t a, uint32_t b) {
    return compareText(keys[firstHolder[a]], keys[firstHolder[b]]) < 0;
  });
  std::vector<uint32_t> rankOf(byText.size());
  for (size_t r = 0; r < byText.size(); ++r) rankOf[byText[r]] = uint32_t(r);
  for (uint32_t& rank : ranked.ranks) rank = rankOf[rank];
  ranked.rankCount = uint32_t(byText.size());
  return ranked;
}

// The engine's order from the keys' sorted order and their ranks: when no two keys compare
// equal the sorted order is the only one and is taken as it is.
std::vector<uint32_t> engineOrder(std::vector<uint32_t> order, const RankedKeys& ranked,
                                  bool descending, std::atomic<int32_t>* progress, int32_t from,
                                  int32_t to) {
  if (ranked.rankCount == order.size() && ranked.looseRanks.empty()) {
    if (descending) std::reverse(order.begin(), order.end());
    return order;
  }
  std::vector<uint32_t>().swap(order);
  return shellSortOrder(ranked, descending, progress, from, to);
}

template <class Texts>
std::vector<uint32_t> textShellSortOrderOf(Texts keys, bool descending,
                                           std::atomic<int32_t>* progress, int32_t from,
                                           int32_t to) {
  if (std::optional<RankedKeys> few = rankFewTextsIn(keys, kFewDistinctTexts)) {
    return shellSortOrder(*few, descending, progress, from, to);
  }
  std::vector<uint32_t> order = orderByText(keys);
  const RankedKeys ranked = rankTextsInOrder(keys, order);
  return engineOrder(std::move(order), ranked, descending, progress, from, to);
}

}  // namespace

std::vector<uint32_t> textShellSortOrder(std::span<const TextView> keys, bool descending,
                                         std::atomic<int32_t>* progress, int32_t from, int32_t to) {
  return textShellSortOrderOf(keys, descending, progress, from, to);
}
std::vector<uint32_t> textShellSortOrder(std::span<const LineHandle> keys, bool descending,
                                         std::atomic<int32_t>* progress, int32_t from, int32_t to) {
  return textShellSortOrderOf(keys, descending, progress, from, to);
}

std::vector<uint32_t> numberShellSortOrder(std::span<const double> values, NumberCompare compare,
                                           bool descending, std::atomic<int32_t>* progress,
                                           int32_t from, int32_t to) {
  std::vector<uint32_t> order = orderByNumber(values);
  const RankedKeys ranked = rankNumbers(values, order, compare);
  return engineOrder(std::move(order), ranked, descending, progress, from, to);
}

std::optional<RankedKeys> rankFewTexts(std::span<const TextView> keys, size_t most) {
  return rankFewTextsIn(keys, most);
}
std::optional<RankedKeys> rankFewTexts(std::span<const LineHandle> keys, size_t most) {
  return rankFewTextsIn(keys, most);
}

RankedKeys rankTexts(std::span<const TextView> keys, std::span<const uint32_t> order) {
  return rankTextsInOrder(keys, order);
}
RankedKeys rankTexts(std::span<const LineHandle> keys, std::span<const uint32_t> order) {
  return rankTextsInOrder(keys, order);
}

RankedKeys rankNumbers(std::span<const double> values, std::span<const uint32_t> order,
                       NumberCompare compare) {
  RankedKeys ranked;
  ranked.ranks.resize(values.size());
  ranked.values = values;
  ranked.compare = compare;
  std::vector<uint8_t> loose;
  bool anyLoose = false;
  size_t runStart = 0;
  // A run ends where two neighbours in value order compare unequal; it is loose when its ends
  // do not compare equal.
  auto closeRun = [&](size_t end) {
    const bool isLoose = compare(values[order[end - 1]], values[order[runStart]]) != 0;
    loose.push_back(isLoose ? 1 : 0);
    anyLoose = anyLoose || isLoose;
  };
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && compare(values[order[k]], values[order[k - 1]]) != 0) {
      closeRun(k);
      runStart = k;
    }
    ranked.ranks[order[k]] = uint32_t(loose.size());
  }
  if (!order.empty()) closeRun(order.size());
  ranked.rankCount = uint32_t(loose.size());
  if (anyLoose) ranked.looseRanks = std::move(loose);
  return ranked;
}

std::unique_ptr<RankedElement[]> rankedElements(size_t n) { return freshItems<Item>(n); }

bool shellSortDestinations(const RankedKeys& keys, size_t n,
                           std::unique_ptr<RankedElement[]>& items, bool descending,
                           ChainSorter* sorter, std::atomic<int32_t>* progress, int32_t from,
                           int32_t to) {
  return ShellOrder(keys, n, std::move(items), descending, sorter)
      .runToDestinations(progress, from, to, items);
}

std::vector<uint32_t> shellSortOrder(const RankedKeys& keys, bool descending,
                                     std::atomic<int32_t>* progress, int32_t from, int32_t to) {
  return ShellOrder(keys, descending).run(progress, from, to);
}

}  // namespace quorvan
