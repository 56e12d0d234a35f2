// The list's context menu and the about window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QUrl>
#include <condition_variable>
#include <mutex>

#include "core/job_frame.h"
#include "core/job_runner.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

// Builds the lines "line1" to "lineN", so row i holds "line" followed by i + 1. The delete checks
// rely on this to tell which line a row shows after a removal.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line" + std::to_string(i));
  return lines;
}

// Looks up a menu item by its exact caption and triggers it. The test fails if no item has that
// caption. Separators never match, because their text is empty.
void trigger(ui::MainWindow& window, const QString& caption) {
  for (QAction* action : window.listMenu().actions()) {
    if (action->text() == caption) return action->trigger();
  }
  QFAIL(qPrintable("no menu item " + caption));
}

// A job that only reads the lines (like an export), held inside its frame.
std::mutex heldMutex;
// Wakes readingJob once heldReleased is set. The test thread sets it under heldMutex.
std::condition_variable heldChanged;
// Set by the job's body so the test thread can tell that the job is running inside its frame.
bool heldInside = false;
bool heldReleased = false;

// Runs on the job's thread and blocks there until the test sets heldReleased. This keeps the job
// running for as long as the test needs. It returns a default outcome.
JobOutcome readingJob(Job&) {
  std::unique_lock lock(heldMutex);
  heldInside = true;
  heldChanged.wait(lock, [] { return heldReleased; });
  return {};
}
// The steps passed to startJob in linesStayWhileAJobRuns, with readingJob as the body.
constexpr JobSteps kReadingJob{
    .frame = FrameKind::File, .list = ListOnOpen::Keep, .body = readingJob};

}  // namespace

// Drives the list's context menu through its captions and keys, checking the working lines, the
// list's rows and selection, and what the fake desktop records (clipboard, messages, opened URLs
// and modal windows).
class ContextMenuTest : public QObject {
  Q_OBJECT

 private slots:
  // The captions are collected in order, with "-" standing for each separator. Every item except
  // undo and redo must be enabled.
  void theMenuHasItsItems() {
    WindowFixture f;
    QCOMPARE(f.window->listMenu().objectName(), QString("Menu"));
    QStringList captions;
    for (QAction* action : f.window->listMenu().actions()) {
      captions << (action->isSeparator() ? QString("-") : action->text());
      // Undo and redo wait for a step to undo or redo.
      QCOMPARE(action->isEnabled(), action->text() != "撤销" && action->text() != "重做");
    }
    QCOMPARE(captions, (QStringList{"删除此项", "-", "复制数据", "查找文本", "-", "清空数据", "-",
                                    "查询新版本", "关于此软件", "-", "撤销", "重做"}));
  }

  void deletingALine() {
    WindowFixture f;
    f.window->show();
    // A height of 200 shows only a few rows, so the list has to scroll.
    f.list().resize(1119, 200);  // a short list, so that scrolling shows
    f.state.store.workingLines = makeLines(numbered(100));
    f.list().setItemCount(100);
    f.list().selectItem(2);
    trigger(*f.window, "删除此项");
    // Rows 0 to 99 hold line1 to line100. Deleting row 2 removes line3, so row 2 now shows line4,
    // and the last row (98) shows the number 99 with line100.
    QCOMPARE(f.state.store.workingLines.count(), 99);
    QCOMPARE(f.list().itemCount(), 99);
    QCOMPARE(f.list().selectedIndex(), 2);
    QCOMPARE(f.list().cellText(2, 1), QString("line4"));
    QCOMPARE(f.list().cellText(98, 0), QString("99"));
    QCOMPARE(f.list().cellText(98, 1), QString("line100"));
    const int top = f.list().topIndex();
    QVERIFY(top > 0);  // scrolled down, as far as needed for the 18th line
    QCOMPARE(top + f.list().countPerPage() - 1, 17);
    // Deleting through the menu does not add the line to removedLines.
    QVERIFY(f.state.store.removedLines.empty());

    // The last line: nothing is selected afterwards.
    f.list().selectItem(98);
    trigger(*f.window, "删除此项");
    QCOMPARE(f.list().itemCount(), 98);
    // After the last row is deleted, no row follows it, so the selection becomes -1.
    QCOMPARE(f.list().selectedIndex(), -1);
    QCOMPARE(f.list().cellText(97, 1), QString("line99"));

    // Without a selection nothing happens.
    trigger(*f.window, "删除此项");
    // With nothing selected, the item does nothing and the count stays at 98.
    QCOMPARE(f.list().itemCount(), 98);

    // The only line.
    f.state.store.workingLines = makeLines({"alone"});
    f.list().setItemCount(1);
    f.list().selectItem(0);
    trigger(*f.window, "删除此项");
    QVERIFY(f.state.store.workingLines.empty());
    // Deleting the only line leaves both the store and the list empty.
    QCOMPARE(f.list().itemCount(), 0);
  }

  void copyingALine() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"13800138000", "", "\xD6\xD0\xCE\xC4"});
    f.list().setItemCount(3);
    // With no selection, copying records nothing on the clipboard.
    trigger(*f.window, "复制数据");  // nothing selected
    QVERIFY(f.desktop.clipboard.empty());
    f.list().selectItem(1);
    trigger(*f.window, "复制数据");
    f.list().selectItem(2);
    trigger(*f.window, "复制数据");
    // An empty line is still copied as an entry of its own. The third line's bytes must reach the
    // clipboard decoded as the text it is compared with.
    QCOMPARE(f.desktop.clipboard, (std::vector<QString>{"", "中文"}));
    QVERIFY(f.desktop.clipboard[0].isEmpty());
  }

  void keysOfTheList() {
    WindowFixture f;
    f.window->show();
    f.window->activateWindow();
    // The window must be active for the key clicks to reach the focused list.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.state.store.workingLines = makeLines({"13800138000", "second", "third"});
    f.list().setItemCount(3);
    f.list().setFocus();
    f.list().selectItem(1);
    // Ctrl+C copies the selected line. Delete then removes it, and row 1 stays selected, now
    // holding "third".
    QTest::keyClick(&f.list(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.desktop.clipboard, std::vector<QString>{"second"});
    QTest::keyClick(&f.list(), Qt::Key_Delete);
    QCOMPARE(linesOf(f.state.store.workingLines),
             (std::vector<std::string>{"13800138000", "third"}));
    QCOMPARE(f.list().selectedIndex(), 1);
    QVERIFY(f.state.store.removedLines.empty());

    // In an edit box the same keys copy and delete the box's text, not a line.
    QLineEdit* delimiter = f.box("编辑框1");
    delimiter->setFocus();
    delimiter->setText(",;");
    delimiter->selectAll();
    QTest::keyClick(delimiter, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(delimiter, Qt::Key_Delete);
    QVERIFY(delimiter->text().isEmpty());
    // The fixture's clipboard still holds only the list's earlier copy, and two lines remain. The
    // list's shortcuts therefore did not act while the edit box had focus.
    QCOMPARE(f.desktop.clipboard.size(), size_t(1));
    QCOMPARE(f.state.store.workingLines.count(), 2);
  }

  void menuKeysOpenTheMenuAtTheSelectedRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }
  void menuKeysOpenTheMenuAtTheSelectedRow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture f;
    f.window->show();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.list().resize(1119, 200);
    f.state.store.workingLines = makeLines(numbered(100));
    f.list().setItemCount(100);
    f.list().setFocus();
    QMenu& menu = f.window->listMenu();
    // Sends the key, then waits up to 2000 ms for the menu to show. A timeout returns false, so
    // the QVERIFY fails.
    const auto press = [&] {
      QTest::keyClick(&f.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      return QTest::qWaitFor([&] { return menu.isVisible(); }, 2000);
    };
    // Without a selection: at the list's top left corner.
    QVERIFY(press());
    // Without a selection, the menu opens at the viewport's origin.
    QCOMPARE(menu.pos(), f.list().viewport()->mapToGlobal(QPoint(0, 0)));
    menu.hide();

    // Just below the selected row, where its text begins.
    f.list().selectItem(2);
    QVERIFY(press());
    const QRect third = f.list().rowRect(2);
    // Row 2's rectangle places the menu at x 70, one pixel below the row's bottom edge.
    QCOMPARE(menu.pos(), f.list().viewport()->mapToGlobal(QPoint(70, third.bottom() + 1)));
    menu.hide();

    // A selected row out of view is brought into view first.
    f.list().selectItem(80);
    // Scrolling to the top puts row 80 out of view. The menu key must scroll it back before the
    // menu opens, which is why its rectangle is expected to be non-empty.
    f.list().verticalScrollBar()->setValue(0);
    QVERIFY(press());
    const QRect row = f.list().rowRect(80);
    QVERIFY(!row.isEmpty());
    QCOMPARE(menu.pos(), f.list().viewport()->mapToGlobal(QPoint(70, row.bottom() + 1)));
    // Its items take their keys from the menu as usual: Enter on the first deletes the row.
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(f.state.store.workingLines.count(), 99);
    QCOMPARE(f.list().cellText(80, 1), QString("line82"));
  }

  // Clearing empties the working lines but keeps removedLines. "按钮5" then writes those removed
  // lines to a file in the program directory, each line ended by CRLF.
  void clearingKeepsTheRemovedLines() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"a", "b", "c"});
    f.state.store.removedLines = makeLines({"gone1", "gone2"});
    f.list().setItemCount(3);
    trigger(*f.window, "清空数据");
    QVERIFY(f.state.store.workingLines.empty());
    QCOMPARE(f.list().itemCount(), 0);
    f.click("按钮5");
    QTRY_VERIFY(f.idle());
    const QString message = f.desktop.messages.back().text;
    const QString prefix = "文件已经写出到程序目录下的 ";
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    // The usual words with the file's name, then its full path on a line of its own.
    const QStringList lines = message.split('\n');
    QCOMPARE(lines.size(), 2);
    // The file's name is the text after the prefix on the message's first line, joined to the
    // program directory.
    const std::string path =
        platform::programDirectory() + "/" + lines[0].mid(prefix.size()).toStdString();
    QCOMPARE(lines[1], "完整路径：" + QString::fromStdString(path));
    const std::string written = readFile(path);
    // The file is deleted before the comparison, so a failing check does not leave it behind.
    platform::deleteFile(path);
    QCOMPARE(written, std::string("gone1\r\ngone2\r\n"));
  }

  void findTextShowsTheFilterPageOnly() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"c", "a", "b"});
    f.list().setItemCount(3);
    // Checking this radio button shows page 16. "查找文本" switches to page 7 without unchecking it,
    // and "按钮3" still runs the sort that was checked.
    f.click("单选框6");  // 快速排序
    QCOMPARE(f.window->currentPage(), 16);
    trigger(*f.window, "查找文本");
    QCOMPARE(f.window->currentPage(), 7);
    QVERIFY(f.button("单选框6")->isChecked());
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(linesOf(f.state.store.workingLines), (std::vector<std::string>{"a", "b", "c"}));
    QCOMPARE(f.list().cellText(0, 1), QString("a"));
  }

  void linesStayWhileAJobRuns() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"a", "b", "c"});
    f.list().setItemCount(3);
    f.list().selectItem(1);
    {
      std::lock_guard lock(heldMutex);
      // The flags are globals, so they are reset under the lock before the job starts.
      heldInside = heldReleased = false;
    }
    QVERIFY(startJob(f.state, f.window->host(), kReadingJob));
    // Waits until the job's body is running, which means the job is inside its frame.
    QTRY_VERIFY([] {
      std::lock_guard lock(heldMutex);
      return heldInside;
    }());
    // While the job runs, deleting and clearing change neither the lines nor the list, but copying
    // still works.
    trigger(*f.window, "删除此项");
    trigger(*f.window, "清空数据");
    QCOMPARE(linesOf(f.state.store.workingLines), (std::vector<std::string>{"a", "b", "c"}));
    QCOMPARE(f.list().itemCount(), 3);
    trigger(*f.window, "复制数据");  // reading is harmless
    QCOMPARE(f.desktop.clipboard, std::vector<QString>{"b"});
    {
      std::lock_guard lock(heldMutex);
      heldReleased = true;
    }
    // Notifying after the lock is released lets the job's thread wake and finish, and the test
    // then waits for it to go idle.
    heldChanged.notify_all();
    QTRY_VERIFY(f.idle());
    // Once the job has ended, clearing works again.
    trigger(*f.window, "清空数据");
    QVERIFY(f.state.store.workingLines.empty());
  }

  void downloadPageAndAboutWindow() {
    WindowFixture f;
    // Checking for a new version opens exactly one URL, whose path is "/down/", and shows no
    // message.
    trigger(*f.window, "查询新版本");
    QCOMPARE(f.desktop.urls.size(), size_t(1));
    const QUrl page(f.desktop.urls[0]);
    QVERIFY(page.isValid());
    QCOMPARE(page.path(), QString("/down/"));
    QVERIFY(f.desktop.messages.empty());

    trigger(*f.window, "关于此软件");
    QCOMPARE(f.desktop.modalWindows.size(), size_t(1));
    const auto& about = f.desktop.modalWindows[0];
    QCOMPARE(about.title, QString("关于"));
    QCOMPARE(about.size, QSize(308, 209));
    // Copying the children into a map lets them be looked up by name, whatever their order.
    std::map<QString, QRect> children(about.children.begin(), about.children.end());
    QCOMPARE(children.size(), size_t(3));
    QCOMPARE(children["picture"], QRect(104, 16, 88, 64));
    QCOMPARE(children["credit"], QRect(2, 96, 296, 24));
    QCOMPARE(children["link"], QRect(3, 120, 296, 32));
  }
};

QTEST_MAIN(ContextMenuTest)
#include "context_menu_test.moc"
