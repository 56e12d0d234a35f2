#pragma once
// The loops shared by the operations that rewrite lines in place and remove none.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/line_store.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/two_halves.h"

namespace quorvan {

// Calls `newText(line)` for every working line in order and writes back each line whose bytes
// change. A line that comes out the same keeps its handle, so no bytes are copied for it. The
// text returned may look into the line or into a buffer of the caller; it is copied before the
// next call. Sets the progress value after every line. The new texts are stored apart and the
// lines take them only once every one is stored: on std::bad_alloc (thrown again) the lines
// are exactly as they were.
template <class NewText>
void rewriteLines(LineStore& store, NewText&& newText) {
  LineList& lines = store.workingLines;
  const std::span<LineHandle> handles = lines.handles();
  const int32_t total = lines.count();
  auto arena = std::make_shared<TextArena>();
  std::vector<std::pair<int32_t, LineHandle>> changed;
  Progress progress(store.progressPercent, total);
  for (int32_t i = 1; i <= total; ++i) {
    const TextView line = handles[size_t(i) - 1].view();
    const TextView text = newText(line);
    if (text != line) {
      changed.emplace_back(i, text.empty() ? LineHandle() : arena->handleFor(arena->store(text)));
    }
    progress.at(i);
  }
  if (changed.empty()) return;
  lines.adoptArena(std::move(arena));
  for (const auto& [position, handle] : changed) handles[size_t(position) - 1] = handle;
  // Each rewrite leaves the old texts behind; repeated jobs must not pile them up.
  lines.compactIfWasteful();
}

// For rewrites in which each line's new text depends on that line alone: the two halves of the
// list are rewritten at once, each by its own rewriter from `makeRewriter()` into its own arena.
// A rewriter is called as `rewrite(line, arena)` and returns std::nullopt for a line that stays
// as it is (it keeps its handle), or its new text, written into `arena` (TextArena::claim), so
// that each new text is written once and never copied. The same bytes as rewriteLines; the
// progress value rises by blocks of lines and ends where rewriteLines ends it. A new text is
// at most `growth` bytes longer than its line. Room for every half's new texts is made first,
// and the new handles go into a list of their own that the lines take only when every line is
// done: on std::bad_alloc (thrown again), wherever it comes from, the lines are exactly as they
// were.
template <class MakeRewriter>
void rewriteLinesInParallel(LineStore& store, size_t growth, MakeRewriter&& makeRewriter) {
  LineList& lines = store.workingLines;
  const std::span<const LineHandle> handles = lines.handles();
  const size_t total = handles.size();
  constexpr size_t kBlock = 4096;
  Progress progress(store.progressPercent, double(total));
  std::atomic<size_t> unchanged{0};
  std::shared_ptr<TextArena> arenas[2] = {std::make_shared<TextArena>(),
                                          std::make_shared<TextArena>()};
  const size_t middle = twoHalvesMiddle(total);
  for (int half = 0; half < 2; ++half) {
    size_t room = 0;
    for (size_t i = half == 0 ? 0 : middle; i < (half == 0 ? middle : total); ++i)
      room += handles[i].view().size() + growth;
    arenas[half]->reserve(room);
  }
  std::vector<LineHandle> rewritten(total);
  auto rewriteRange = [&](size_t first, size_t last, int half) {
    TextArena& arena = *arenas[half];
    auto rewrite = makeRewriter();
    size_t kept = 0;
    for (size_t start = first; start < last; start += kBlock) {
      const size_t end = std::min(last, start + kBlock);
      for (size_t i = start; i < end; ++i) {
        if (std::optional<TextView> text = rewrite(handles[i].view(), arena)) {
          rewritten[i] = text->empty() ? LineHandle() : arena.handleFor(*text);
        } else {
          rewritten[i] = handles[i];
          kept += handles[i].empty() ? 0 : 1;
        }
      }
      progress.add(int64_t(end - start));
    }
    unchanged += kept;
  };
  onTwoHalves(total, rewriteRange);
  if (unchanged == 0) {
    // No line looks into the old texts any more: they go without a copy.
    lines.holdOnly({arenas[0], arenas[1]});
  } else {
    lines.adoptArena(arenas[0]);
    lines.adoptArena(arenas[1]);
  }
  lines.takeHandles(std::move(rewritten));
  if (total > 0) store.setProgress(100);
  lines.compactIfWasteful();
}

}  // namespace quorvan
