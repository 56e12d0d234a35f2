#pragma once
// LineList: an ordered list of lines addressed 1 ... count.
//
// A line is a handle (a LineHandle) onto bytes held in append-only arenas. A list owns, through
// shared references, every arena its handles point into, so lines can move between lists
// (kept and removed lines, sorted copies) as handles without copying a byte, and a list never
// points at freed bytes. Reordering exchanges handles. Texts that an operation changes are
// copied once into the list's own arena.
//
// A list is used by one thread at a time; several threads may read one list that no thread
// changes. The count is a 32-bit signed integer (at most kMaxLines lines).
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "core/line_handle.h"
#include "core/text.h"

namespace quorvan {

// Append-only storage for text bytes; stored bytes never move and are freed with the arena.
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  TextView store(TextView bytes);
  // Room for `size` bytes after the last ones stored, for the caller to fill at once; the
  // bytes are the caller's to view as stored text afterwards.
  char* claim(size_t size);
  // Makes the next `size` bytes of claims come from one block allocated now, so that a job
  // that knows how much it will write runs out of memory, if at all, before it writes.
  void reserve(size_t size);
  // A block of `size` bytes that the caller fills; its bytes never move either.
  char* newBlock(size_t size);
  size_t bytesHeld() const { return held_; }
  // A handle onto bytes held by this arena; a long text gets its record here, so the record
  // lives exactly as long as its bytes.
  LineHandle handleFor(TextView storedBytes) {
    if (storedBytes.size() < LineHandle::kLongText) [[likely]]
      return LineHandle::shortText(storedBytes);
    return LineHandle::longText(&longTexts_.emplace_back(storedBytes));
  }

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::deque<TextView> longTexts_;  // a deque never moves what it holds
  char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t held_ = 0;
};

class LineList {
 public:
  static constexpr int32_t kMaxLines = INT32_MAX;

  LineList() = default;
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;
  LineList(LineList&&) noexcept = default;
  LineList& operator=(LineList&&) noexcept = default;

  int32_t count() const { return int32_t(lines_.size()); }
  // Lines that fit before the handles must move to a larger array.
  size_t capacity() const { return lines_.capacity(); }
  bool empty() const { return lines_.empty(); }
  // Line at 1-based position; the view stays valid while this list (or a list that took the
  // line over) lives.
  TextView at(int32_t position) const { return lines_[size_t(position) - 1].view(); }

  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  // Calls visit(text, index) for the lines in order while it returns true; whether all were
  // visited. The bytes of lines a few places ahead are fetched into the cache first: after a
  // sort or a shuffle, neighbouring lines lie anywhere in memory and every visit would wait.
  template <class Visit>
  bool visitInOrder(Visit visit) const {
    constexpr size_t kAhead = 8;
    const size_t n = lines_.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(lines_[i + kAhead].address());
      if (!visit(lines_[i].view(), i)) return false;
    }
    return true;
  }
  // The handles in order. Whoever reorders through handles() must only permute them.
  std::span<LineHandle> handles() { return lines_; }
  std::span<const LineHandle> handles() const { return lines_; }

  // Adds a copy of the text's bytes as the last line.
  void append(TextView text);
  // Room for `size` bytes in the list's own arena, for the caller to fill (a whole file read
  // at once); lines inside it are then added with appendStored, without a copy.
  char* newBlock(size_t size) { return ownArena().newBlock(size); }
  // Adds a line whose bytes lie in a block from newBlock as the last line. Kept inline: it is
  // called once for every line of every file read.
  [[gnu::always_inline]] void appendStored(TextView text) {
    makeRoom();
    lines_.push_back(ownArena().handleFor(text));
  }
  // Adds line `position` of `source` as the last line, sharing its bytes.
  void appendFrom(const LineList& source, int32_t position) {
    // Called once per line: the arenas are looked at only when the source changed.
    if (lastSource_ != &source || lastSourceGeneration_ != source.generation_)
      adoptStorageOf(source);
    makeRoom();
    lines_.push_back(source.lines_[size_t(position) - 1]);
  }
  // Makes room for every line of `source` to be added with appendFrom without allocating.
  void makeRoomToTakeFrom(const LineList& source) {
    reserve(lines_.size() + source.lines_.size());
    adoptStorageOf(source);
  }
  // Adds every line of source, sharing their bytes.
  void appendAll(const LineList& source);
  // Makes the list hold every arena of `source` too, so that handles into source's bytes (or
  // parts of them) may be put into the list.
  void shareStorageOf(const LineList& source) { adoptStorageOf(source); }
  // Makes the list hold `arena` too, so that handles into it may be put into the list.
  void adoptArena(std::shared_ptr<TextArena> arena);
  // For a list whose every line now looks into `arenas` (each line was rewritten): holds those
  // and lets go of every other arena, which no line of this list needs any more.
  void holdOnly(std::vector<std::shared_ptr<TextArena>> arenas);
  // The list's lines become `handles` (of texts the list holds or has adopted); cannot fail.
  void takeHandles(std::vector<LineHandle>&& handles) noexcept { lines_.swap(handles); }
  // Replaces line `position` with a copy of the text's bytes.
  void replace(int32_t position, TextView text);
  // Exchanges two lines.
  void exchange(int32_t a, int32_t b) { std::swap(lines_[size_t(a) - 1], lines_[size_t(b) - 1]); }
  // Exchanges line `position` with a handle held outside (a sort's pivot slot). The slot must
  // hold the empty text or a handle that came from this list.
  void exchangeWith(int32_t position, LineHandle& slot) {
    std::swap(lines_[size_t(position) - 1], slot);
  }

  // Room for `lines` lines without reallocating.
  void reserve(size_t lines);
  // Moves the lines whose 0-based index `moves` accepts, in order, to the end of `target`
  // (sharing their bytes) and closes up the others in place. `moving` is how many lines move:
  // room for them is made first, so a failure (std::bad_alloc) leaves both lists as they were
  // and nothing is allocated once lines start to move. The handle pages that the moved lines
  // leave empty are given back as the walk goes, so both lists together hold about as much as
  // this list held before.
  template <class Moves>
  void moveLinesTo(LineList& target, size_t moving, Moves moves) {
    target.reserve(target.lines_.size() + moving);
    target.adoptStorageOf(*this);
    constexpr size_t kStride = size_t(1) << 16;
    size_t kept = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (moves(i))
        target.lines_.push_back(lines_[i]);
      else
        lines_[kept++] = lines_[i];
      if (i % kStride == kStride - 1) releaseVacated(kept, i + 1);
    }
    lines_.resize(kept);
  }
  // Takes line `position` out; the lines after it move up by one.
  void removeAt(int32_t position);
  // Puts line `sourcePosition` of `source` at `position` (1 ... count + 1), sharing its bytes;
  // the lines from `position` on move down by one.
  void insertFrom(int32_t position, const LineList& source, int32_t sourcePosition);
  // Whether both lists hold the same handles in the same order (so the same bytes).
  bool sameLinesAs(const LineList& other) const { return lines_ == other.lines_; }
  // Cuts the list to its first `n` lines.
  void truncate(int32_t n);
  void shrinkToFit() { lines_.shrink_to_fit(); }
  // Drops every line and every arena reference.
  void clear();

  // Bytes held by the arenas this list references (some may be shared with other lists).
  size_t arenaBytes() const;
  // When the arenas hold far more than the lines need (old texts of rewritten lines), copies
  // the lines into one fresh arena and lets the old ones go (unless another list shares them).
  void compactIfWasteful();

 private:
  void adoptStorageOf(const LineList& source);
  void makeRoom();
  // Gives back the pages of handles at indexes [from, to), whose lines have moved on.
  void releaseVacated(size_t from, size_t to);
  TextArena& ownArena();
  LineHandle storeCopy(TextView text);

  std::vector<LineHandle> lines_;
  std::shared_ptr<TextArena> own_;
  std::vector<std::shared_ptr<TextArena>> shared_;
  uint64_t generation_ = 0;  // changes whenever the set of arenas changes
  const LineList* lastSource_ = nullptr;
  uint64_t lastSourceGeneration_ = 0;
};

}  // namespace quorvan
