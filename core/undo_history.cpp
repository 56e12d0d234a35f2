/*
 * Keeps the undo and redo steps of a LineStore. Before a change, recordBefore snapshots the
 * working lines (and the removed lines when lines are removed) with the encoding, byte order mark
 * and path. The next undo calls settle, which drops that snapshot if the store is unchanged. Undo
 * and redo swap a snapshot with the store, so one step serves both ways. A deletion of one line
 * keeps only that line and its position. Each new record empties the redo list.
 */
#include "core/undo_history.h"

#include <new>
#include <utility>

namespace quorvan {
namespace {

// Far more steps than anyone undoes by hand; beyond them the oldest go whatever the memory.
constexpr size_t kMostSteps = 100;

}  // namespace

UndoHistory::UndoHistory(MemoryGauge availableMemory) : available_(std::move(availableMemory)) {}

bool UndoHistory::recordBefore(const LineStore& store, StepKind kind) {
  if (kind == StepKind::ChangesNothing) return true;
  // A simple estimate: the handles kept, the texts only the step would keep alive, and room
  // for the step's own work (about a second copy of the lines).
  const LineList& lines = store.workingLines;
  const bool removes = kind == StepKind::Removes;
  const uint64_t handles =
      sizeof(LineHandle) * (uint64_t(lines.count()) + (removes ? store.removedLines.count() : 0));
  const uint64_t texts =
      kind == StepKind::Rewrites || kind == StepKind::Replaces ? lines.arenaBytes() : 0;
  const uint64_t work = lines.arenaBytes() + 2 * sizeof(LineHandle) * uint64_t(lines.count());
  // For example, a Rewrites step over 1000 lines whose texts take 50000 bytes needs room for 3000
  // handles plus 100000 bytes: the texts are counted both as kept and as work.
  const uint64_t needed = handles + texts + work;
  redo_.clear();
  while (available_() < needed && !undo_.empty()) undo_.erase(undo_.begin());
  if (available_() < needed) return false;
  try {
    Step step;
    step.working.appendAll(lines);
    if (removes) step.removed.emplace().appendAll(store.removedLines);
    step.encoding = store.encoding;
    step.byteOrderMark = store.byteOrderMark;
    step.lastImportedPath = store.lastImportedPath;
    step.settled = false;
    keep(std::move(step));
  } catch (const std::bad_alloc&) {
    clear();
    return false;
  }
  return true;
}

// The line is copied from `position` of the working lines, so this runs while the line is still
// there.
void UndoHistory::recordDeletion(const LineStore& store, int32_t position) {
  redo_.clear();
  Step step;
  step.deletion = true;
  step.position = position;
  step.working.makeRoomToTakeFrom(store.workingLines);
  step.working.appendFrom(store.workingLines, position);
  keep(std::move(step));
}

void UndoHistory::clearInto(LineStore& store) {
  redo_.clear();
  Step step;
  step.working = std::move(store.workingLines);
  // Assigned afresh so the store is left with an empty list rather than a moved-from one.
  store.workingLines = LineList();
  step.encoding = store.encoding;
  step.byteOrderMark = store.byteOrderMark;
  step.lastImportedPath = store.lastImportedPath;
  keep(std::move(step));
}

void UndoHistory::keep(Step step) {
  if (undo_.size() == kMostSteps) undo_.erase(undo_.begin());
  undo_.push_back(std::move(step));
}

void UndoHistory::settle(const LineStore& store) {
  if (undo_.empty() || undo_.back().settled) return;
  Step& step = undo_.back();
  step.settled = true;
  // lastImportedPath is not compared: a step that changed only the path counts as unchanged.
  const bool unchanged = step.working.sameLinesAs(store.workingLines) &&
                         (!step.removed || step.removed->sameLinesAs(store.removedLines)) &&
                         step.encoding == store.encoding &&
                         step.byteOrderMark == store.byteOrderMark;
  if (unchanged) undo_.pop_back();
}

void UndoHistory::exchange(LineStore& store, Step& step) {
  // After the swaps the step holds the state it replaced, so moving it to the other list lets the
  // same call reverse it.
  std::swap(store.workingLines, step.working);
  if (step.removed) std::swap(store.removedLines, *step.removed);
  std::swap(store.encoding, step.encoding);
  std::swap(store.byteOrderMark, step.byteOrderMark);
  std::swap(store.lastImportedPath, step.lastImportedPath);
}

bool UndoHistory::undo(LineStore& store) {
  // Settling first drops a step whose change left the store as it was, so undo never spends itself
  // on a no-op.
  settle(store);
  if (undo_.empty()) return false;
  Step& step = undo_.back();
  if (step.deletion) {
    store.workingLines.insertFrom(step.position, step.working, 1);
  } else {
    exchange(store, step);
  }
  redo_.push_back(std::move(step));
  undo_.pop_back();
  return true;
}

bool UndoHistory::redo(LineStore& store) {
  if (redo_.empty()) return false;
  Step& step = redo_.back();
  if (step.deletion) {
    store.workingLines.removeAt(step.position);
  } else {
    exchange(store, step);
  }
  undo_.push_back(std::move(step));
  redo_.pop_back();
  return true;
}

void UndoHistory::clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace quorvan
