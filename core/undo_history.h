#pragma once
// UndoHistory: the lines as they were before each of the last steps (operations, merges,
// imports, deleted lines), and as they were after each step undone, for "撤销" and "重做".
//
// A step keeps a list of the old line handles; the texts stay where they are, shared with the
// lists that hold them (arenas are append-only and held by reference). So a step that reorders
// or drops lines costs its handles, and only a step that rewrites lines (or drops all of them)
// keeps texts alive that would otherwise be freed. Steps go, oldest first, when a new one would
// not fit in memory; a step that does not fit even alone runs without one, and nothing before
// it can be undone any more.
//
// One thread at a time, and only while no job works on the store (the window thread, between
// jobs).
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/line_store.h"
#include "core/operation_descriptor.h"

namespace quorvan {

class UndoHistory {
 public:
  // The bytes of memory the machine can give now.
  using MemoryGauge = std::function<uint64_t()>;
  explicit UndoHistory(MemoryGauge availableMemory);
  void setMemoryGauge(MemoryGauge availableMemory) { available_ = std::move(availableMemory); }

  // Before a step of `kind`: keeps the store as it is. False when that does not fit in memory
  // even without older steps: then no step is kept and none before can be undone.
  bool recordBefore(const LineStore& store, StepKind kind);
  // Before line `position` (1-based) of the working lines is deleted: keeps that line.
  void recordDeletion(const LineStore& store, int32_t position);
  // "清空数据": the working lines go into the step (no copy) and the store's become empty.
  void clearInto(LineStore& store);
  // Forgets the newest step when the store is still as it was before it (the step was
  // refused, cancelled or found nothing to change). Cheap when there is nothing to look at.
  void settle(const LineStore& store);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // The store goes back before the newest step (forward again by the step last undone).
  // Nothing allocates but a deleted line's room. False when there is no such step.
  bool undo(LineStore& store);
  bool redo(LineStore& store);
  void clear();
  size_t steps() const { return undo_.size(); }

 private:
  struct Step {
    bool deletion = false;
    int32_t position = 0;  // the deleted line's place
    LineList working;      // the other side's working lines (for a deletion: its line alone)
    std::optional<LineList> removed;
    Encoding encoding = Encoding::Gbk;
    bool byteOrderMark = false;
    Text lastImportedPath;
    bool settled = true;
  };
  static void exchange(LineStore& store, Step& step);
  void keep(Step step);

  MemoryGauge available_;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
};

}  // namespace quorvan
