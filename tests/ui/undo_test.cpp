// "撤销" and "重做" in the window: steps of every kind undone and redone byte for byte, a step
// that memory cannot keep, and the commands while a job runs.
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <condition_variable>
#include <mutex>

#include "core/job_runner.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

using Lines = std::vector<std::string>;

// Looks up an entry of the list menu by its exact caption; null when none matches.
QAction* menuItem(ui::MainWindow& window, const QString& caption) {
  for (QAction* action : window.listMenu().actions()) {
    if (action->text() == caption) return action;
  }
  return nullptr;
}

// Runs the operation of `radio` and waits for it.
bool run(WindowFixture& f, std::string_view radio) {
  f.button(radio)->setChecked(true);
  f.click("按钮3");
  // Waits at most ten seconds; true means the window went idle in time, not that the operation
  // changed anything.
  return QTest::qWaitFor([&] { return f.idle(); }, 10000);
}

struct State {
  Lines working;
  Lines removed;
};
// Both lists copied as byte strings, so comparing two States is byte for byte.
State stateOf(WindowFixture& f) {
  return {linesOf(f.state.store.workingLines), linesOf(f.state.store.removedLines)};
}
bool operator==(const State& a, const State& b) {
  return a.working == b.working && a.removed == b.removed;
}

// A job that holds the file buttons until the test lets it go.
std::mutex heldMutex;
// heldMutex guards both flags: heldInside tells the test the job has begun, heldReleased lets it
// return.
std::condition_variable heldChanged;
bool heldInside = false;
bool heldReleased = false;

// Runs on the job's thread and blocks there until the test sets heldReleased and notifies.
JobOutcome heldJob(Job&) {
  std::unique_lock lock(heldMutex);
  heldInside = true;
  heldChanged.wait(lock, [] { return heldReleased; });
  return {};
}
// Started directly through startJob rather than through a radio button.
constexpr JobSteps kHeldJob{.frame = FrameKind::File, .list = ListOnOpen::Keep, .body = heldJob};

}  // namespace

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  void everyKindOfStepGoesBackAndForthByteForByte() {
    WindowFixture f;
    QAction* undo = menuItem(*f.window, "撤销");
    QAction* redo = menuItem(*f.window, "重做");
    QVERIFY(undo != nullptr && redo != nullptr);
    QCOMPARE(undo->shortcut(), QKeySequence("Ctrl+Z"));
    QCOMPARE(redo->shortcut(), QKeySequence("Ctrl+Y"));
    QVERIFY(!undo->isEnabled());
    // Set before any step, so seen[0] has removed lines that undoing the import must bring back.
    f.state.store.removedLines = makeLines({"removed before"});

    // seen[k] is the state after k steps: 0 before the import, then import, 剔除重复, 文本替换, 快速排序 and
    // 删除此项, six states in all.
    std::vector<State> seen{stateOf(f)};
    QVERIFY(f.import(exampleFile()));
    seen.push_back(stateOf(f));
    f.box("编辑框1")->setText(",");
    QVERIFY(run(f, "单选框1"));  // 剔除重复: lines go to the removed lines
    seen.push_back(stateOf(f));
    f.box("编辑框4")->setText(",");
    f.box("编辑框6")->setText("；");
    QVERIFY(run(f, "单选框9"));  // 文本替换: every line rewritten
    seen.push_back(stateOf(f));
    QVERIFY(run(f, "单选框6"));  // 快速排序: reordered
    seen.push_back(stateOf(f));
    f.list().selectItem(2);
    menuItem(*f.window, "删除此项")->trigger();
    seen.push_back(stateOf(f));
    // Each step must change something, or undoing it would match the earlier state trivially.
    QVERIFY(seen[2].removed != seen[1].removed);
    QVERIFY(seen[3].working != seen[2].working);
    QVERIFY(seen[4].working != seen[3].working);
    QCOMPARE(seen[5].working.size() + 1, seen[4].working.size());

    // With six states, back runs 4 down to 0, undoing one step a pass and comparing with the state
    // before it.
    for (size_t back = seen.size() - 1; back-- > 0;) {
      QVERIFY(undo->isEnabled());
      undo->trigger();
      QVERIFY(stateOf(f) == seen[back]);
      QCOMPARE(f.list().itemCount(), int(seen[back].working.size()));
      QCOMPARE(f.window->statusText(), QString("已撤销上一步。"));
    }
    QVERIFY(!undo->isEnabled());
    QCOMPARE(f.window->windowTitle(), QString("Quorvan文本处理工具V1.0.32"));
    for (size_t forward = 1; forward < seen.size(); ++forward) {
      QVERIFY(redo->isEnabled());
      redo->trigger();
      QVERIFY(stateOf(f) == seen[forward]);
    }
    QVERIFY(!redo->isEnabled());
    // Redoing the import brings the file's name back into the title.
    QCOMPARE(f.window->windowTitle(), QString("mobile-numbers.txt - Quorvan文本处理工具V1.0.32"));

    // The keys, from the list; a new step forgets what could be redone.
    f.window->show();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.list().setFocus();
    // From seen[5], Ctrl+Z gives seen[4] and Ctrl+Y returns to seen[5].
    QTest::keyClick(&f.list(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(stateOf(f) == seen[4]);
    QTest::keyClick(&f.list(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(stateOf(f) == seen[5]);
    undo->trigger();
    // Clearing after an undo is a new step, so the undone delete can no longer be redone; undoing
    // the clear then lands on seen[4].
    menuItem(*f.window, "清空数据")->trigger();
    QVERIFY(f.state.store.workingLines.empty());
    QVERIFY(!redo->isEnabled());
    undo->trigger();
    QVERIFY(stateOf(f) == seen[4]);
  }

  void aRefusedOrEmptyStepLeavesNothingToUndo() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"a,1", "b,2"});
    // The lines went into the store directly, so the list's count is set by hand to match.
    f.list().setItemCount(2);
    QVERIFY(run(f, "单选框3"));  // 列交换位置 without a delimiter: refused
    QCOMPARE(f.desktop.texts().back(), QString("注意：没有分隔符！"));
    QVERIFY(run(f, "单选框1"));                  // no duplicates: nothing changes
    // A null answer makes the scripted file dialog cancel.
    f.desktop.fileAnswers.push_back(QString());  // an import cancelled
    f.click("按钮1");
    QTRY_VERIFY(f.idle());
    QVERIFY(!menuItem(*f.window, "撤销")->isEnabled());
  }

  void aStepMemoryCannotKeepRunsWithoutIt() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"c", "b", "a", "c"});
    f.list().setItemCount(4);
    QVERIFY(run(f, "单选框6"));  // 快速排序, kept
    QVERIFY(menuItem(*f.window, "撤销")->isEnabled());
    // A gauge reporting no memory: the next step cannot be kept, and the earlier sort step is
    // given up too, so undo ends disabled.
    f.window->history().setMemoryGauge([] { return uint64_t(0); });
    QVERIFY(run(f, "单选框1"));  // 剔除重复 runs all the same, with its own message
    // "c", "b", "a", "c" sorted by the first step, then one "c" removed, leaves "a", "b", "c".
    QCOMPARE(linesOf(f.state.store.workingLines), (Lines{"a", "b", "c"}));
    QCOMPARE(f.desktop.texts().back(), QString("剔除完成！重复数：1"));
    QCOMPARE(f.window->statusText(),
             QString("注意：内存不足，这一步不保留撤销，此前的操作也无法再撤销。"));
    QVERIFY(!menuItem(*f.window, "撤销")->isEnabled());
  }

  void commandsAJobWouldIgnoreWaitForIt() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"b", "a"});
    f.list().setItemCount(2);
    QVERIFY(run(f, "单选框6"));
    {
      // The flags are globals, so they are reset under the lock before each use.
      std::lock_guard lock(heldMutex);
      heldInside = heldReleased = false;
    }
    QVERIFY(startJob(f.state, f.window->host(), kHeldJob));
    // The lambda is called on every poll, reading heldInside under the lock each time.
    QTRY_VERIFY([] {
      std::lock_guard lock(heldMutex);
      return heldInside;
    }());
    for (const char* caption : {"删除此项", "清空数据", "撤销", "重做"})
      QVERIFY2(!menuItem(*f.window, caption)->isEnabled(), caption);
    QVERIFY(menuItem(*f.window, "复制数据")->isEnabled());
    {
      std::lock_guard lock(heldMutex);
      heldReleased = true;
    }
    heldChanged.notify_all();
    QTRY_VERIFY(f.idle());
    // 重做 is left out: after the sort there is nothing to redo.
    for (const char* caption : {"删除此项", "清空数据", "撤销"})
      QVERIFY2(menuItem(*f.window, caption)->isEnabled(), caption);
  }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
