#include "core/undo_history.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using Lines = std::vector<std::string>;

constexpr uint64_t kPlenty = uint64_t(1) << 40;

TEST(UndoHistory, StepsGoBackAndForthAndSharedTextsSurviveARewrite) {
  LineStore store;
  store.workingLines = makeLines({"b", "a", "c"});
  store.removedLines = makeLines({"old"});
  UndoHistory history([] { return kPlenty; });

  // A removal that replaces the removed lines.
  ASSERT_TRUE(history.recordBefore(store, StepKind::Removes));
  store.workingLines.removeAt(3);
  store.removedLines = makeLines({"c"});
  // A rewrite whose old texts no list holds any more.
  ASSERT_TRUE(history.recordBefore(store, StepKind::Rewrites));
  store.workingLines = makeLines({"B", "A"});
  // A deleted line.
  history.recordDeletion(store, 1);
  store.workingLines.removeAt(1);
  EXPECT_EQ(history.steps(), 3u);

  ASSERT_TRUE(history.undo(store));
  EXPECT_EQ(linesOf(store.workingLines), (Lines{"B", "A"}));
  ASSERT_TRUE(history.undo(store));
  EXPECT_EQ(linesOf(store.workingLines), (Lines{"b", "a"}));
  EXPECT_EQ(linesOf(store.removedLines), (Lines{"c"}));
  ASSERT_TRUE(history.undo(store));
  EXPECT_EQ(linesOf(store.workingLines), (Lines{"b", "a", "c"}));
  EXPECT_EQ(linesOf(store.removedLines), (Lines{"old"}));
  EXPECT_FALSE(history.undo(store));

  ASSERT_TRUE(history.redo(store));
  ASSERT_TRUE(history.redo(store));
  ASSERT_TRUE(history.redo(store));
  EXPECT_EQ(linesOf(store.workingLines), (Lines{"A"}));
  EXPECT_EQ(linesOf(store.removedLines), (Lines{"c"}));
  EXPECT_FALSE(history.redo(store));

  // A new step forgets what could be redone.
  history.undo(store);
  history.clearInto(store);
  EXPECT_TRUE(store.workingLines.empty());
  EXPECT_FALSE(history.canRedo());
  history.undo(store);
  EXPECT_EQ(linesOf(store.workingLines), (Lines{"B", "A"}));
}

TEST(UndoHistory, AStepThatChangedNothingIsForgotten) {
  LineStore store;
  store.workingLines = makeLines({"x", "y"});
  UndoHistory history([] { return kPlenty; });
  ASSERT_TRUE(history.recordBefore(store, StepKind::Reorders));
  store.workingLines.exchange(1, 2);
  ASSERT_TRUE(history.recordBefore(store, StepKind::Removes));  // refused: nothing changes
  history.settle(store);
  EXPECT_EQ(history.steps(), 1u);
  history.undo(store);
  EXPECT_EQ(linesOf(store.workingLines), (Lines{"x", "y"}));
}

TEST(UndoHistory, AStepThatDoesNotFitRunsWithoutOneAndOlderStepsGoFirst) {
  LineStore store;
  store.workingLines = makeLines(Lines(1000, "some line of text"));
  // Memory that comes back as steps go: room for one step beside the new one.
  bool tight = false;
  bool starved = false;
  const UndoHistory* watched = nullptr;
  UndoHistory history([&] { return starved || (tight && watched->steps() > 1) ? 0 : kPlenty; });
  watched = &history;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(history.recordBefore(store, StepKind::Reorders));
    store.workingLines.removeAt(1);
  }
  tight = true;
  ASSERT_TRUE(history.recordBefore(store, StepKind::Rewrites));
  EXPECT_EQ(history.steps(), 2u);

  // Nothing fits: no step, and nothing older can be undone; the store is untouched.
  starved = true;
  EXPECT_FALSE(history.recordBefore(store, StepKind::Reorders));
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(store.workingLines.count(), 997);
}

}  // namespace
}  // namespace quorvan
