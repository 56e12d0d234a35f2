/*
 * Stores line bytes in TextArena chunks. claim bump-allocates from the current chunk and opens a
 * new, growing chunk when room runs out; earlier bytes never move. A LineList keeps its handles in
 * a vector and keeps alive every arena they point into: own_ for the texts it copies, shared_ for
 * arenas adopted from other lists. generation_ changes whenever that set of arenas changes, so
 * adoptStorageOf can skip a source it has already adopted. compactIfWasteful rewrites the lines
 * into one exact-size arena when the old arenas hold far more than the lines need.
 */
#include "core/line_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/memory.h"

namespace quorvan {
namespace {

// New chunks are clamped between 1 MiB and 64 MiB, unless a single request is larger.
constexpr size_t kChunkBytes = size_t(1) << 20;
constexpr size_t kLargestChunkBytes = size_t(64) << 20;

uint64_t nextGeneration() {
  static std::atomic<uint64_t> counter{0};
  // Adding one means a generation from here is never 0, the value a list starts with. Relaxed
  // order is enough: only distinct values matter.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

TextView TextArena::store(TextView bytes) {
  // An empty text takes no room and gets an empty view.
  if (bytes.empty()) return {};
  char* room = claim(bytes.size());
  std::memcpy(room, bytes.data(), bytes.size());
  return TextView(room, bytes.size());
}

char* TextArena::claim(size_t size) {
  if (size > left_) {
    // Chunks grow with the arena, so that rewriting millions of lines takes few large blocks.
    const size_t chunk = std::max(std::clamp(held_ / 4, kChunkBytes, kLargestChunkBytes), size);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
    platform::adviseHugePages(chunks_.back().get(), chunk);
    cursor_ = chunks_.back().get();
    left_ = chunk;
    held_ += chunk;
  }
  char* room = cursor_;
  cursor_ += size;
  left_ -= size;
  return room;
}

// The new block is exactly `size` bytes. The rest of the current chunk is left unused.
void TextArena::reserve(size_t size) {
  if (size <= left_) return;
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  platform::adviseHugePages(chunks_.back().get(), size);
  cursor_ = chunks_.back().get();
  left_ = size;
  held_ += size;
}

char* TextArena::newBlock(size_t size) {
  // Put before the current chunk so that store() keeps filling that one.
  chunks_.insert(chunks_.begin(), std::make_unique_for_overwrite<char[]>(size));
  platform::adviseHugePages(chunks_.front().get(), size);
  held_ += size;
  return chunks_.front().get();
}

TextArena& LineList::ownArena() {
  // Created on the first copy, which changes the arena set and so the generation.
  if (!own_) {
    own_ = std::make_shared<TextArena>();
    generation_ = nextGeneration();
  }
  return *own_;
}

void LineList::adoptStorageOf(const LineList& source) {
  if (&source == this) return;
  // Adopting from this list itself, or again from an unchanged source, would add nothing.
  if (lastSource_ == &source && lastSourceGeneration_ == source.generation_) return;
  adoptArena(source.own_);
  for (const auto& arena : source.shared_) adoptArena(arena);
  lastSource_ = &source;
  lastSourceGeneration_ = source.generation_;
}

void LineList::makeRoom() {
  // Grown here rather than by push_back, so that a large list gets huge pages.
  if (lines_.size() == lines_.capacity()) reserve(std::max<size_t>(1024, 2 * lines_.capacity()));
}

void LineList::append(TextView text) {
  makeRoom();
  lines_.push_back(storeCopy(text));
}

LineHandle LineList::storeCopy(TextView text) {
  // An empty line gets the default handle, which points nowhere and needs no arena.
  if (text.empty()) return LineHandle();
  TextArena& arena = ownArena();
  return arena.handleFor(arena.store(text));
}

void LineList::adoptArena(std::shared_ptr<TextArena> arena) {
  // A null arena, the list's own arena or one already held is skipped. The generation moves only
  // when an arena is really added.
  if (!arena || arena == own_) return;
  if (std::find(shared_.begin(), shared_.end(), arena) != shared_.end()) return;
  shared_.push_back(std::move(arena));
  generation_ = nextGeneration();
}

void LineList::holdOnly(std::vector<std::shared_ptr<TextArena>> arenas) {
  // Without own_, the next copied text creates a fresh own arena.
  own_.reset();
  shared_ = std::move(arenas);
  generation_ = nextGeneration();
}

void LineList::appendAll(const LineList& source) {
  adoptStorageOf(source);
  // Storage is adopted before the handles are copied, so no handle points into an arena this list
  // does not hold.
  lines_.insert(lines_.end(), source.lines_.begin(), source.lines_.end());
}

void LineList::replace(int32_t position, TextView text) {
  // Positions are 1-based. The old bytes stay in their arena until clear or compaction.
  lines_[size_t(position) - 1] = storeCopy(text);
}

void LineList::reserve(size_t lines) {
  if (lines <= lines_.capacity()) return;
  // The advice counts only for pages not yet touched, so it comes before the handles move in.
  std::vector<LineHandle> bigger;
  bigger.reserve(lines);
  platform::adviseHugePages(bigger.data(), bigger.capacity() * sizeof(LineHandle));
  bigger.insert(bigger.end(), lines_.begin(), lines_.end());
  lines_.swap(bigger);
}

void LineList::releaseVacated(size_t from, size_t to) {
  if (to > from)
    platform::releaseWholePages(lines_.data() + from, (to - from) * sizeof(LineHandle));
}

void LineList::removeAt(int32_t position) { lines_.erase(lines_.begin() + (position - 1)); }

void LineList::insertFrom(int32_t position, const LineList& source, int32_t sourcePosition) {
  // The handle is read before makeRoom, which may reallocate this list's handles, including when
  // source is this list.
  const LineHandle line = source.lines_[size_t(sourcePosition) - 1];
  makeRoom();
  adoptStorageOf(source);
  lines_.insert(lines_.begin() + (position - 1), line);
}

void LineList::truncate(int32_t n) {
  // A negative n empties the list. An n at or above the count changes nothing.
  if (n < 0) n = 0;
  if (size_t(n) < lines_.size()) lines_.resize(size_t(n));
}

void LineList::clear() {
  lines_.clear();
  lines_.shrink_to_fit();
  own_.reset();
  shared_.clear();
  // lastSource_ is reset as well, so the next adoption rescans its source.
  generation_ = nextGeneration();
  lastSource_ = nullptr;
}

void LineList::compactIfWasteful() {
  size_t live = 0;
  for (LineHandle line : lines_) live += line.view().size();
  // For example, with 10 MiB of live text the threshold is 84 MiB: 90 MiB of arenas compacts, 80
  // MiB does not. Arenas shared with other lists count in full.
  if (arenaBytes() <= 2 * live + (size_t(64) << 20)) return;
  // One block of exactly the bytes the lines need. The handles are built apart and taken only
  // when all are made: compacting is a saving, and memory running short simply skips it.
  try {
    auto fresh = std::make_shared<TextArena>();
    std::vector<LineHandle> compacted(lines_.size());
    char* block = fresh->newBlock(live);
    for (size_t i = 0; i < lines_.size(); ++i) {
      const TextView text = lines_[i].view();
      // Empty lines keep the default handle that compacted was filled with.
      if (text.empty()) continue;
      std::memcpy(block, text.data(), text.size());
      compacted[i] = fresh->handleFor(TextView(block, text.size()));
      block += text.size();
    }
    // The swap happens only after every handle is built, so a std::bad_alloc leaves the list as it
    // was.
    lines_.swap(compacted);
    own_ = std::move(fresh);
    shared_.clear();
    generation_ = nextGeneration();
  } catch (const std::bad_alloc&) {
  }
}

size_t LineList::arenaBytes() const {
  size_t total = own_ ? own_->bytesHeld() : 0;
  for (const auto& arena : shared_) total += arena->bytesHeld();
  return total;
}

}  // namespace quorvan
