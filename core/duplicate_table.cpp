#include "core/duplicate_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <random>

#include "core/compare_text.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/two_halves.h"
#include "platform/memory.h"

namespace quorvan {
namespace {

__extension__ using Wide = unsigned __int128;

// The 128-bit product of a and b, folded to 64 bits.
uint64_t fold(uint64_t a, uint64_t b) {
  const Wide product = Wide(a) * b;
  return uint64_t(product) ^ uint64_t(product >> 64);
}

uint64_t splitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

uint64_t load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

}  // namespace

uint64_t textHash(TextView text, uint64_t seed) {
  uint64_t state = seed;
  const uint64_t k0 = splitMix(state);
  const uint64_t k1 = splitMix(state);
  const uint64_t k2 = splitMix(state);
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = k0 ^ n;
  for (; n > 16; n -= 16, p += 16) h = fold(load64(p) ^ k1, load64(p + 8) ^ h);
  // The last 1 ... 16 bytes, read as two words that may overlap: for a given length, distinct
  // tails give distinct pairs.
  uint64_t a = 0;
  uint64_t b = 0;
  if (n > 8) {
    a = load64(p);
    b = load64(p + n - 8);
  } else if (n >= 4) {
    a = load32(p);
    b = load32(p + n - 4);
  } else if (n > 0) {
    a = (uint64_t(uint8_t(p[0])) << 16) | (uint64_t(uint8_t(p[n / 2])) << 8) | uint8_t(p[n - 1]);
  }
  return fold(fold(a ^ k1, b ^ h ^ k2) ^ k0, k2 ^ text.size());
}

void DuplicateTable::allocate(size_t slots) {
  // Zeroed pages come from the kernel as needed: a fresh table costs its touched pages only.
  auto fresh = std::make_unique<Slot[]>(slots);
  platform::adviseHugePages(fresh.get(), slots * sizeof(Slot));
  slots_ = std::move(fresh);
  count_ = slots;
}

uint64_t drawHashSeed(const void* salt) {
  uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  uint64_t(reinterpret_cast<uintptr_t>(salt));
  try {
    std::random_device device;
    seed ^= (uint64_t(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source: the clock serves; the seed only spreads texts over slots.
  }
  return seed;
}

void DuplicateTable::build() {
  if (built()) return;
  allocate(kFirstSlots);
  seed_ = drawHashSeed(this);
}

namespace {

// At most 3/4 of the slots are in use: linear probing stays short (a miss scans about 8 slots,
// one or two cache lines, when the table is that full).
bool tooFull(size_t entries, size_t slots) { return entries * 4 > slots * 3; }

}  // namespace

void DuplicateTable::startRun(size_t distinct) {
  build();
  entries_ = 0;
  const size_t fits = std::max(kFirstSlots, distinct / 3 * 4 + 4);
  if (slotCount() < fits || slotCount() > 2 * fits) {
    slots_.reset();  // before the new slots are allocated: never both at once
    allocate(fits);
  } else {
    std::memset(static_cast<void*>(slots_.get()), 0, slotCount() * sizeof(Slot));
  }
}

void DuplicateTable::endRun() {
  if (slotCount() <= kMostKeptSlots) return;
  slots_.reset();
  try {
    allocate(kFirstSlots);
  } catch (const std::bad_alloc&) {
    // Left unbuilt; the next run builds it.
  }
}

void DuplicateTable::grow() {
  const size_t oldCount = slotCount();
  std::unique_ptr<Slot[]> old = std::move(slots_);
  try {
    allocate(oldCount * 2);
  } catch (...) {
    slots_ = std::move(old);
    count_ = oldCount;
    throw;
  }
  for (size_t s = 0; s < oldCount; ++s) {
    const Slot slot = old[s];
    if (slot.position == 0) continue;
    size_t at = homeOf(uint64_t(slot.check) << 32);
    while (slots_[at].position != 0) at = nextOf(at);
    slots_[at] = slot;
  }
}

template <class Texts>
int32_t DuplicateTable::findOrEnter(Texts texts, TextView text, uint64_t hash, int32_t position) {
  const uint32_t check = uint32_t(hash >> 32);
  size_t at = homeOf(hash);
  for (;; at = nextOf(at)) {
    const Slot slot = slots_[at];
    if (slot.position == 0) break;
    if (slot.check == check && sameText(text, texts[size_t(slot.position) - 1])) {
      return slot.position;
    }
  }
  if (tooFull(entries_ + 1, slotCount())) {
    grow();
    at = homeOf(hash);
    while (slots_[at].position != 0) at = nextOf(at);
  }
  slots_[at] = {check, position};
  ++entries_;
  return 0;
}

template int32_t DuplicateTable::findOrEnter(std::span<const TextView>, TextView, uint64_t,
                                             int32_t);
template int32_t DuplicateTable::findOrEnter(std::span<const LineHandle>, TextView, uint64_t,
                                             int32_t);

void initDuplicateTable(DuplicateTable& table) { table.build(); }

namespace {

// Registers of the distinct count: 2^14 of them, within about 1 % (HyperLogLog).
constexpr int kRegisterBits = 14;
constexpr size_t kRegisters = size_t(1) << kRegisterBits;

// Lists up to this long are not counted ahead: the table's first slots hold them.
constexpr size_t kCountAheadFrom = DuplicateTable::kFirstSlots / 4 * 3;

// How many distinct non-empty texts `texts` holds, within about 1 %, from their hashes: each
// register keeps the most leading zeros seen among the hashes whose top bits pick it.
template <class Texts>
size_t countDistinct(Texts texts, uint64_t seed) {
  std::vector<uint8_t> registers[2];
  onTwoHalves(texts.size(), [&](size_t first, size_t last, int half) {
    std::vector<uint8_t> mine(kRegisters, 0);
    for (size_t i = first; i < last; ++i) {
      const TextView text = texts[i];
      if (text.empty()) continue;
      const uint64_t hash = textHash(text, seed);
      const uint64_t rest = (hash << kRegisterBits) | (uint64_t(1) << (kRegisterBits - 1));
      uint8_t& r = mine[size_t(hash >> (64 - kRegisterBits))];
      r = std::max(r, uint8_t(__builtin_clzll(rest) + 1));
    }
    registers[half] = std::move(mine);
  });
  if (!registers[1].empty()) {
    for (size_t k = 0; k < kRegisters; ++k) {
      registers[0][k] = std::max(registers[0][k], registers[1][k]);
    }
  }
  double sum = 0;
  size_t zeros = 0;
  for (const uint8_t r : registers[0]) {
    sum += std::ldexp(1.0, -int(r));
    zeros += r == 0 ? 1 : 0;
  }
  const double m = double(kRegisters);
  double estimate = 0.7213 / (1 + 1.079 / m) * m * m / sum;
  // Few texts leave registers empty; counting those is then the closer estimate.
  if (estimate <= 2.5 * m && zeros > 0) estimate = m * std::log(m / double(zeros));
  return size_t(estimate);
}

template <class Texts>
int32_t markEqualTexts(DuplicateTable& table, Texts texts, std::vector<bool>& marks,
                       std::atomic<int32_t>& progressPercent) {
  const int32_t n = int32_t(texts.size());
  table.build();
  // Room for the counted texts and an eighth more, over ten times the count's usual error.
  size_t expected = texts.size();
  if (texts.size() >= kCountAheadFrom) {
    const size_t counted = countDistinct(texts, table.seed());
    expected = std::min(texts.size(), counted + counted / 8 + 1024);
  }
  table.startRun(expected);
  const uint64_t seed = table.seed();
  // Hashes are worked out a few lines ahead and their slots fetched, so the lookups do not wait
  // on memory one after another.
  constexpr int32_t kAhead = 8;
  uint64_t ahead[kAhead];
  auto hashAhead = [&](int32_t j) {
    if (j > n) return;
    const uint64_t hash = textHash(texts[size_t(j) - 1], seed);
    ahead[j % kAhead] = hash;
    table.prefetch(hash);
  };
  for (int32_t j = 1; j <= kAhead && j <= n; ++j) hashAhead(j);
  int32_t distinct = 0;
  Progress progress(progressPercent, n);
  for (int32_t j = 1; j <= n; ++j) {
    progress.at(j);
    const uint64_t hash = ahead[j % kAhead];
    hashAhead(j + kAhead);
    const TextView text = texts[size_t(j) - 1];
    // An empty text is nobody's duplicate and is not entered.
    if (text.empty()) continue;
    if (table.findOrEnter(texts, text, hash, j) != 0) {
      marks[size_t(j) - 1] = true;
    } else {
      ++distinct;
    }
  }
  table.endRun();
  return distinct;
}

}  // namespace

int32_t markDuplicates(DuplicateTable& table, std::span<const TextView> texts,
                       std::vector<bool>& marks, std::atomic<int32_t>& progressPercent) {
  return markEqualTexts(table, texts, marks, progressPercent);
}

int32_t markDuplicates(DuplicateTable& table, std::span<const LineHandle> texts,
                       std::vector<bool>& marks, std::atomic<int32_t>& progressPercent) {
  return markEqualTexts(table, texts, marks, progressPercent);
}

}  // namespace quorvan
