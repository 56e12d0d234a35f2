#pragma once
// DuplicateTable: the hash table behind duplicate removal.
//
// Open addressing over slots of 8 bytes: for every distinct text entered in the current run,
// the top 32 bits of its 64-bit hash and its 1-based position in the examined list, so texts
// are compared byte by byte only when those bits agree. The hash is keyed by a seed drawn when
// the table is built, so no set of texts (texts sharing a CRC-32 included) can be made to
// share slots; which texts are duplicates never depends on the seed. A text's home slot is
// the top 32 bits of its hash scaled to the slot count, so the table grows without reading a
// text again and its size need not be a power of two. A run sizes the slots once for the
// distinct texts it will meet (at most 3/4 of them used), counted ahead within about 1 % from
// the texts' hashes: growing while the run goes would briefly hold the old slots beside the
// new ones, and at a hundred million lines those are hundreds of megabytes, while room for
// every line would be a third more than files with repeats need. Should the count fall short
// the table still grows. Slots are kept for later runs unless they are far more than a run
// needs or too many to leave idle. One instance lives in EngineState; only the running job
// uses it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/line_handle.h"
#include "core/text.h"

namespace quorvan {

// 64-bit hash of a text's bytes under `seed`.
uint64_t textHash(TextView text, uint64_t seed);
// A seed for textHash that differs from run to run, so that no set of texts can be made to
// share slots; `salt` (an address) tells apart seeds drawn in the same instant.
uint64_t drawHashSeed(const void* salt);

class DuplicateTable {
 public:
  static constexpr size_t kFirstSlots = size_t(1) << 17;
  // Slots kept once a run ends: more would stay with the process, unused, through whatever
  // the user does next (8 MiB).
  static constexpr size_t kMostKeptSlots = size_t(1) << 20;

  DuplicateTable() = default;
  DuplicateTable(const DuplicateTable&) = delete;
  DuplicateTable& operator=(const DuplicateTable&) = delete;

  // Allocates the first slots and draws the seed. Does nothing when the table is already
  // built. May throw std::bad_alloc; the table is then left unbuilt.
  void build();
  bool built() const { return slots_ != nullptr; }

  // Empties the table for a run that will enter `distinct` texts: keeps the slots when they
  // are enough and at most twice what such a run needs. May throw std::bad_alloc (the table may
  // then be left unbuilt).
  void startRun(size_t distinct);
  // Gives back slots beyond kMostKeptSlots once a run is over; the table is left unbuilt if
  // even its first slots cannot be had.
  void endRun();

  size_t slotCount() const { return built() ? count_ : 0; }
  // Distinct texts entered in this run.
  size_t entries() const { return entries_; }
  uint64_t seed() const { return seed_; }

  // Position of the earlier text equal to `text` (whose textHash is `hash`) among the entries
  // of `texts`; when there is none, enters `position` and returns 0. Needs a built table; may
  // throw std::bad_alloc when the table must grow (it is then left as it was).
  // `texts` is a span of TextView or of LineHandle.
  template <class Texts>
  int32_t findOrEnter(Texts texts, TextView text, uint64_t hash, int32_t position);

  // Fetches the slot where a text of this hash is looked up first.
  void prefetch(uint64_t hash) const { __builtin_prefetch(slots_.get() + homeOf(hash)); }

 private:
  struct Slot {
    uint32_t check;    // the hash's top 32 bits
    int32_t position;  // 0: the slot is free
  };

  size_t homeOf(uint64_t hash) const { return size_t(((hash >> 32) * count_) >> 32); }
  size_t nextOf(size_t at) const { return at + 1 == count_ ? 0 : at + 1; }
  void allocate(size_t slots);
  void grow();

  std::unique_ptr<Slot[]> slots_;
  size_t count_ = 0;  // at most 2^32: the home is the hash's top 32 bits times the count
  size_t entries_ = 0;
  uint64_t seed_ = 0;
};

// Builds the table ahead of its first use (the window does it while it is created); the first
// markDuplicates builds it otherwise.
void initDuplicateTable(DuplicateTable& table);

// One pass over texts: marks[j] = true for every text equal to a non-empty text at an earlier
// position; empty texts are never marked, entered or counted. marks must have one entry per
// text, all false (one bit each: ten million lines take about 1 MiB). Returns the number of
// distinct non-empty texts. Sets progressPercent to j / N x 100 after line j. Sizes the table
// for the distinct texts first (counted ahead from the hashes, on both cores for long lists)
// and gives large slots back at the end; may throw std::bad_alloc when the slots cannot be had
// (the marks are then incomplete).
int32_t markDuplicates(DuplicateTable& table, std::span<const TextView> texts,
                       std::vector<bool>& marks, std::atomic<int32_t>& progressPercent);
int32_t markDuplicates(DuplicateTable& table, std::span<const LineHandle> texts,
                       std::vector<bool>& marks, std::atomic<int32_t>& progressPercent);

}  // namespace quorvan
