// The main window: its first state, its layout, the radio buttons and pages, the edit boxes'
// input rules, the browse buttons, the job frame as the window sees it, and closing.
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/job_frame.h"
#include "core/job_runner.h"
#include "ops/operation_table.h"
#include "ops/replace_format.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"
#include "ui/program_font.h"
#include "ui/window_layout.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

// A job body that holds its frame open until the test lets it go.
struct HeldJob {
  // Guards the three flags below, which the job thread writes and the window thread polls through
  // the accessors.
  std::mutex mutex;
  // Notified when `inside` turns true and when `released` turns true; only `waitForRelease` waits
  // on it, and only for `released`.
  std::condition_variable changed;
  // Set by the job once it has reached its wait, so a test that sees it true knows the frame is
  // open and the body has not returned.
  bool inside = false;
  // Set only by `release`; it stays true until `reset`, so a release before the wait still lets
  // the job through.
  bool released = false;
  // Set after the wait returns, just before the body returns to the runner.
  bool finished = false;

  // Runs on the job thread; the predicate form returns at once if the release came first, and it
  // ignores spurious wakeups.
  void waitForRelease() {
    std::unique_lock lock(mutex);
    inside = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  }
  void finish() {
    std::lock_guard lock(mutex);
    finished = true;
  }
  // Read under the lock so that the window thread's QTRY polling sees the job thread's writes.
  bool isInside() {
    std::lock_guard lock(mutex);
    return inside;
  }
  bool isFinished() {
    std::lock_guard lock(mutex);
    return finished;
  }
  // `notify_all` wakes the job blocked in `waitForRelease`.
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  // `held` is one global object for every held job, so each use must reset it before starting; a
  // `released` left true would let the next job run straight through.
  void reset() {
    std::lock_guard lock(mutex);
    inside = released = finished = false;
  }
};
// Serves one held job at a time; the tests start the next held job only after `isFinished`.
HeldJob held;

// Replaces the working lines before it waits, so the test can check that the list shows no rows
// while the frame is open and shows the new line once it closes.
JobOutcome heldOperation(Job& job) {
  job.store.workingLines = makeLines({"rebuilt"});  // changed while the list shows no rows
  held.waitForRelease();
  held.finish();
  return {};
}
// A job frame: while it is open, every name in `kFrameControls` is disabled.
constexpr JobSteps kHeldOperation{.frame = FrameKind::Job, .body = heldOperation};

// Only holds the frame; it leaves the stored lines alone.
JobOutcome heldFileJob(Job&) {
  held.waitForRelease();
  held.finish();
  return {};
}
// A file frame that keeps the list; while it is open, only the three buttons are disabled and the
// group, the tabs and the boxes stay enabled.
constexpr JobSteps kHeldFileJob{
    .frame = FrameKind::File, .list = ListOnOpen::Keep, .body = heldFileJob};

// The controls a job frame disables and enables again; the checks below go by these names.
constexpr std::string_view kFrameControls[] = {"按钮1", "按钮2", "按钮3", "分组框1", "选择夹2"};

}  // namespace

// Qt Test runs each private slot as a test; each slot builds its own `WindowFixture`. Only `held`,
// the clipboard and the standard-paths test mode outlive a slot.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensInItsFirstState() {
    WindowFixture f;
    QCOMPARE(f.window->windowTitle(), QString("Quorvan文本处理工具V1.0.32"));
    QCOMPARE(f.window->size(), QSize(1123, 724));
    QCOMPARE(f.window->currentPage(), 0);
    // Nineteen radio buttons, the same count as the radio-to-page table below, and none is checked
    // at the start.
    for (auto* radio : f.window->findChildren<QRadioButton*>()) QVERIFY(!radio->isChecked());
    QCOMPARE(f.window->findChildren<QRadioButton*>().size(), 19);
    for (auto* box : f.window->findChildren<QLineEdit*>()) QVERIFY(box->text().isEmpty());
    for (auto* box : f.window->findChildren<QCheckBox*>()) QVERIFY(!box->isChecked());
    QCOMPARE(f.window->control<QProgressBar>("进度条1")->value(), 0);
    QCOMPARE(f.list().itemCount(), 0);
    QCOMPARE(f.list().geometry(), QRect(0, 0, 1119, 500));
    QCOMPARE(f.list().columnTitle(0), QString("ID"));
    QCOMPARE(f.list().columnWidth(0), 70);
    QCOMPARE(f.list().columnTitle(1), QString("Data"));
    QCOMPARE(f.list().columnWidth(1), 1000);
    // Only the first family of the font is compared.
    QCOMPARE(f.window->font().families().value(0), QString("Microsoft YaHei"));
    // Drawn with a family of the list, not with whichever Chinese face is installed.
    const bool anyInstalled =
        std::any_of(ui::programFontFamilies().begin(), ui::programFontFamilies().end(),
                    [](const QString& family) { return QFontDatabase::hasFamily(family); });
    // Skipped when none of the program's families is installed, since Qt then draws with some
    // other family that could never be in the list.
    if (anyInstalled) {
      const QString drawn = QFontInfo(f.window->font()).family();
      QVERIFY2(ui::programFontFamilies().contains(drawn), qPrintable(drawn));
    }
    QCOMPARE(f.window->font().pixelSize(), 12);
    // A 500 ms timer that runs from the start, not only while a job runs.
    QCOMPARE(f.window->findChild<QTimer*>("时钟1")->interval(), 500);
    QVERIFY(f.window->findChild<QTimer*>("时钟1")->isActive());
  }

  // Compares the window against the layout tables in `ui`, so a change to either must keep them in
  // agreement.
  void everyControlIsOnItsPage() {
    WindowFixture f;
    auto* group = f.window->control<QGroupBox>("分组框1");
    for (const ControlSpec& placed : ui::operationGroupControls()) {
      QWidget* widget = f.window->control(placed.formName);
      QVERIFY(widget != nullptr);
      // Operation-group controls are children of the group itself, not of a nested widget.
      QCOMPARE(widget->parentWidget(), group);
      QCOMPARE(widget->geometry(), QRect(placed.x, placed.y, placed.width, placed.height));
    }
    auto* tabs = f.window->control<QStackedWidget>("选择夹2");
    // Seventeen pages, numbered 0 to 16, the range the radio table below uses.
    QCOMPARE(tabs->count(), 17);
    for (int page = 0; page < ui::pageCount(); ++page) {
      for (const ControlSpec& placed : ui::pageControls(page)) {
        QWidget* widget = f.window->control(placed.formName);
        QVERIFY2(widget != nullptr, placed.formName.data());
        // `isAncestorOf` rather than a parent check, because a page's controls may sit inside a
        // group box on that page, as `分组框17` does on page 16.
        QVERIFY(tabs->widget(page)->isAncestorOf(widget));
        QCOMPARE(widget->geometry(), QRect(placed.x, placed.y, placed.width, placed.height));
      }
    }
    // A few controls as the window must show them.
    struct Expected {
      std::string_view name;
      QRect place;
      QString caption;
    } expected[] = {
        {"按钮3", {1024, 14, 78, 33}, "开始处理"},
        {"按钮5", {1024, 50, 78, 46}, "显示上一次被剔除数据"},
        {"单选框6", {133, 48, 93, 16}, "快速排序"},
        {"单选框19", {816, 72, 111, 16}, "打乱顺序"},
        {"选择框23", {504, 24, 105, 24}, "保留自定义号段"},
        {"按钮8", {800, 23, 79, 23}, "打开"},
        {"分组框17", {3, -4, 1115, 72}, ""},
    };
    for (const Expected& e : expected) {
      QWidget* widget = f.window->control(e.name);
      QCOMPARE(widget->geometry(), e.place);
      // Only buttons have their caption compared; `分组框17` is a group box, not a `QAbstractButton`,
      // so its empty caption is never checked.
      if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), e.caption);
    }
    // The last two pages each hold a group box: `分组框17` sits on page 16 and `分组框18` on page 15.
    QCOMPARE(f.window->control<QGroupBox>("分组框17")->parentWidget(), tabs->widget(16));
    QCOMPARE(f.window->control<QGroupBox>("分组框18")->parentWidget(), tabs->widget(15));
    const QColor red(255, 0, 0);
    // Only `标签22` among these is drawn in red; `标签18` keeps another colour.
    QCOMPARE(f.window->control<QLabel>("标签22")->palette().color(QPalette::WindowText), red);
    QVERIFY(f.window->control<QLabel>("标签18")->palette().color(QPalette::WindowText) != red);
    // These boxes are filled by their browse buttons, so they refuse typing.
    for (std::string_view name : {"编辑框11", "编辑框26", "编辑框27", "编辑框36"}) {
      QVERIFY(f.box(name)->isReadOnly());
    }
    // `编辑框35` takes typing; `pagesKeepTheirValues` types into it.
    QVERIFY(!f.box("编辑框35")->isReadOnly());
  }

  void radioButtonsBringUpTheirPages() {
    WindowFixture f;
    // Three radios share page 0 (`单选框1`, `单选框7`, `单选框19`), so a radio-to-page map cannot be
    // inverted.
    const std::pair<std::string_view, int> pages[] = {
        {"单选框1", 0},   {"单选框6", 16},  {"单选框3", 1},   {"单选框4", 2},   {"单选框9", 3},
        {"单选框7", 0},   {"单选框2", 4},   {"单选框8", 5},   {"单选框11", 8},  {"单选框10", 7},
        {"单选框5", 6},   {"单选框12", 9},  {"单选框13", 10}, {"单选框14", 11}, {"单选框15", 12},
        {"单选框16", 13}, {"单选框17", 14}, {"单选框18", 15}, {"单选框19", 0},
    };
    auto* tabs = f.window->control<QStackedWidget>("选择夹2");
    for (const auto& [radio, page] : pages) {
      // Switches first to a page other than the target (1 for page 0, else 0), so the check below
      // proves the click moved the page rather than finding it already there.
      f.window->showSettingsPage(page == 0 ? 1 : 0);
      f.click(radio);
      QCOMPARE(f.window->currentPage(), page);
      QVERIFY(f.button(radio)->isChecked());
      // Looks the panel up in the operation table by the radio's form name; `*find_if` relies on
      // every radio listed here having an entry there.
      const std::string_view panel =
          (*std::find_if(operationTable().begin(), operationTable().end(),
                         [&](const OperationDescriptor* e) { return e->radio.formName == radio; }))
              ->panel->formName;
      // The shown page must contain the panel of the chosen operation, not merely have the right
      // index.
      QVERIFY(tabs->currentWidget()->isAncestorOf(f.window->control(panel)));
    }
    // The radios form one exclusive set: after the 19 clicks only the last one clicked is checked.
    int checked = 0;
    for (auto* radio : f.window->findChildren<QRadioButton*>()) checked += radio->isChecked();
    QCOMPARE(checked, 1);
  }

  void tabOrder() {
    WindowFixture f;
    // Key clicks only move focus in an active window, so the window is shown and activated before
    // any tabbing.
    f.window->show();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    const auto name = [&](QWidget* widget) {
      return widget == &f.list() ? QString("list") : widget->objectName();
    };
    // From the list round to it again; hidden pages are passed over.
    const auto round = [&](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QStringList seen;
      for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        seen << name(QApplication::focusWidget());
        if (QApplication::focusWidget() == &f.list()) break;
      }
      return seen;
    };
    QCOMPARE(name(QApplication::focusWidget()), QString("list"));  // the first stop
    // The operation group is entered at its top left; page 0 has nothing to stop at.
    QCOMPARE(round(),
             (QStringList{"编辑框1", "按钮1", "按钮2", "单选框1", "按钮3", "按钮5", "list"}));

    // The radio buttons are one stop, the checked one, and come before the page they chose.
    QTest::mouseClick(f.button("单选框13"), Qt::LeftButton);  // 文本对比剔除, page 10
    QCOMPARE(f.window->currentPage(), 10);
    // Puts focus back on the list so the next round starts from its first stop.
    f.list().setFocus();
    QCOMPARE(round(), (QStringList{"编辑框1", "按钮1", "按钮2", "单选框13", "编辑框26", "按钮6",
                                   "按钮3", "按钮5", "list"}));
    // Shift+Tab passes the same stops in exactly the reverse order.
    QCOMPARE(round(Qt::ShiftModifier),
             (QStringList{"按钮5", "按钮3", "按钮6", "编辑框26", "单选框13", "按钮2", "按钮1",
                          "编辑框1", "list"}));
    // The arrow keys move through the group and bring up each page, as clicks do.
    f.button("单选框13")->setFocus();
    // Down moves both focus and the check to the next radio, and the page follows, from 10 to 11.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(name(QApplication::focusWidget()), QString("单选框14"));
    QVERIFY(f.button("单选框14")->isChecked());
    QCOMPARE(f.window->currentPage(), 11);
  }

  // Switching pages hides them without clearing: values typed on page 9 (`编辑框25`, `选择框13`,
  // `编辑框35`) and page 7 (`编辑框10`) are still there after the switches.
  void pagesKeepTheirValues() {
    WindowFixture f;
    f.click("单选框12");
    f.box("编辑框25")->setText("2");
    f.button("选择框13")->setChecked(true);
    f.box("编辑框35")->setText("138,139");
    f.click("单选框10");
    QCOMPARE(f.window->currentPage(), 7);
    f.box("编辑框10")->setText("3");
    f.click("单选框12");
    QCOMPARE(f.window->currentPage(), 9);
    QCOMPARE(f.box("编辑框25")->text(), QString("2"));
    QVERIFY(f.button("选择框13")->isChecked());
    QCOMPARE(f.box("编辑框35")->text(), QString("138,139"));
    QCOMPARE(f.box("编辑框10")->text(), QString("3"));
    // The host reads a box's value straight from the control, whichever page is shown.
    QCOMPARE(f.window->host().controlText("编辑框35"), Text("138,139"));
  }

  void editBoxesFilterTypedKeysOnly() {
    WindowFixture f;
    // Shown so the key events reach the boxes as typing.
    f.window->show();
    QLineEdit* integer = f.box("编辑框2");
    // Trace: "1a2" gives "12": the letter is dropped.
    QTest::keyClicks(integer, "1a2");
    QCOMPARE(integer->text(), QString("12"));
    // The minus key is accepted, even after digits; the point is refused: "12" becomes "12-".
    QTest::keyClick(integer, Qt::Key_Minus);
    QTest::keyClicks(integer, ".");
    QCOMPARE(integer->text(), QString("12-"));
    QTest::keyClick(integer, Qt::Key_Backspace);
    QCOMPARE(integer->text(), QString("12"));
    QLineEdit* decimal = f.box("编辑框14");
    // Trace: "-1.5e" gives "-1.5": sign, digits and point pass, the letter does not.
    QTest::keyClicks(decimal, "-1.5e");
    QCOMPARE(decimal->text(), QString("-1.5"));
    QLineEdit* text = f.box("编辑框4");
    // A data box filters nothing typed: "a1-" is kept whole.
    QTest::keyClicks(text, "a1-");
    QCOMPARE(text->text(), QString("a1-"));
    // Pasted text is not filtered.
    QApplication::clipboard()->setText("x9y");
    integer->clear();
    // Ctrl+V into the integer box keeps "x9y" letters and all; only typed keys are filtered.
    QTest::keyClick(integer, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(integer->text(), QString("x9y"));
    // A data box takes any character: UTF-8 lines get it whole, GBK lines refuse the job.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QApplication::clipboard()->setText(emoji);
    text->clear();
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->text(), emoji);
    // The GBK conversion fails for this character, while the UTF-8 one gives back its bytes
    // unchanged.
    QVERIFY(!f.window->host().controlTextIn("编辑框4", Encoding::Gbk));
    QCOMPARE(f.window->host().controlTextIn("编辑框4", Encoding::Utf8), Text("\xF0\x9F\x98\x80"));
    // ... a path box takes nothing typed or pasted: only its dialog fills it.
    QLineEdit* path = f.box("编辑框26");
    path->clear();
    // Pasting into the read-only path box leaves it empty.
    QTest::keyClick(path, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(path->text(), QString());
    f.box("编辑框1")->setText("中");
    QCOMPARE(f.window->host().controlText("编辑框1"), Text("\xD6\xD0"));
  }

  // Checking `选择框23` disables and unchecks the four boxes; unchecking it enables them again but
  // does not restore their earlier checks.
  void customPrefixGreysTheCarrierBoxes() {
    WindowFixture f;
    const std::string_view carriers[] = {"选择框12", "选择框13", "选择框14", "选择框15"};
    for (auto name : carriers) f.button(name)->setChecked(true);
    f.click("选择框23");
    for (auto name : carriers) {
      QVERIFY(!f.button(name)->isEnabled());
      QVERIFY(!f.button(name)->isChecked());
    }
    f.click("选择框23");
    for (auto name : carriers) {
      QVERIFY(f.button(name)->isEnabled());
      QVERIFY(!f.button(name)->isChecked());
    }
  }

  void startWithoutAnOperationAsksForOne() {
    WindowFixture f;
    // Two lines out of order, to show nothing sorted them when no operation was chosen.
    f.state.store.workingLines = makeLines({"b", "a"});
    f.click("按钮3");
    QCOMPARE(f.desktop.messages.size(), size_t(1));
    QCOMPARE(f.desktop.messages[0].text, QString("请选择操作！"));
    QVERIFY(f.desktop.messages[0].modal);  // from the window thread: blocks the window
    QCOMPARE(f.desktop.messages[0].icon, MessageIcon::Information);
    // The gate is left not busy and the lines keep their order.
    QVERIFY(!f.state.gate.busy());
    QCOMPARE(linesOf(f.state.store.workingLines), (std::vector<std::string>{"b", "a"}));
  }

  void frameControlsWhileAJobRuns() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"one", "two", "three"});
    // The list shows three rows to match the three stored lines before the job starts.
    f.list().setItemCount(3);
    held.reset();
    // `startJob` returns true when the frame opens; the body runs on another thread while QTRY
    // spins the window's event loop.
    QVERIFY(startJob(f.state, f.window->host(), kHeldOperation));
    // Waits until the body has reached its wait, so every check below sees the frame open.
    QTRY_VERIFY(held.isInside());
    for (auto name : kFrameControls) QVERIFY2(!f.window->control(name)->isEnabled(), name.data());
    // Inside the group and the tabs: everything that could start a job or change a setting.
    for (auto name : {"按钮5", "编辑框1", "单选框1", "编辑框25"}) {
      // Passes if the control or one of its ancestors was disabled (`isEnabledTo(nullptr)` false),
      // or if it is disabled outright.
      QVERIFY(!f.window->control(name)->isEnabledTo(nullptr) ||
              !f.window->control(name)->isEnabled());
    }
    // The list shows no rows while the job runs, though the body has already replaced the stored
    // lines.
    QCOMPARE(f.list().itemCount(), 0);
    QCOMPARE(f.list().cellText(0, 1), QString());
    // A second job cannot start.
    QVERIFY(!startJob(f.state, f.window->host(), kHeldOperation));
    held.release();
    QTRY_VERIFY(held.isFinished());
    // `finished` comes before the frame closes, so idleness needs its own wait.
    QTRY_VERIFY(f.state.gate.idle());  // the runner closes the frame after the body
    for (auto name : kFrameControls) QVERIFY(f.window->control(name)->isEnabled());
    // After the frame closes the list is rebuilt from the store: three rows become the one row the
    // body wrote.
    QCOMPARE(f.list().itemCount(), 1);
    QCOMPARE(f.list().cellText(0, 1), QString("rebuilt"));
    QTRY_COMPARE(f.window->control<QProgressBar>("进度条1")->value(), 100);

    // A file job holds only the three buttons.
    held.reset();
    QVERIFY(startJob(f.state, f.window->host(), kHeldFileJob));
    QTRY_VERIFY(held.isInside());
    for (auto name : {"按钮1", "按钮2", "按钮3"}) QVERIFY(!f.window->control(name)->isEnabled());
    for (auto name : {"按钮5", "分组框1", "选择夹2", "编辑框1"}) {
      QVERIFY(f.window->control(name)->isEnabled());
    }
    held.release();
    QTRY_VERIFY(held.isFinished());
    // Waits for the frame to close and enable the buttons again.
    QTRY_VERIFY(f.button("按钮1")->isEnabled());
  }

  void twoClosingMessagesOpenAtOnce() {
    WindowFixture f;
    TempDir dir;
    // `importHeld` leaves the import job waiting in its closing message; the frame is already
    // closed, so the gate is not busy.
    QVERIFY(f.importHeld(exampleFile()));  // waits in its closing message
    QCOMPARE(f.desktop.openMessages(), size_t(1));
    QVERIFY(!f.state.gate.busy());
    QVERIFY(f.button("按钮2")->isEnabled());  // the window goes on working
    const QString exported = QString::fromStdString(dir.file("out.txt"));
    // Dialog answers are queued before the click; each file dialog takes the next one.
    f.desktop.fileAnswers.push_back(exported);
    f.click("按钮2");
    QTRY_COMPARE(f.desktop.openMessages(), size_t(2));
    // 380 is the line count of the example file.
    QCOMPARE(f.desktop.texts(), (QStringList{"导入完毕，总数：380 行！", "导出完毕！"}));
    QVERIFY(!f.desktop.messages[0].modal);
    // Owned by the window, so that they stay above it.
    QCOMPARE(f.desktop.messages[0].owner, f.window.get());
    QCOMPARE(f.desktop.messages[1].owner, f.window.get());
    // A job waiting in its message still counts as running; closing the export's message ends that
    // job, and the count drops from 2 to 1.
    QCOMPARE(f.window->host().runningJobs(), 2);
    f.desktop.dismiss(1);
    QTRY_COMPARE(f.window->host().runningJobs(), 1);
    f.desktop.dismiss(0);
    QTRY_VERIFY(f.idle());
    // Export writes back the imported lines byte for byte.
    QCOMPARE(readFile(dir.file("out.txt")), readFile(exampleFile().toStdString()));
  }

  void theSharedFileDialogRemembers() {
    WindowFixture f;
    TempDir dir;
    QVERIFY(f.import(exampleFile()));
    QCOMPARE(f.desktop.fileDialogs.size(), size_t(1));
    QVERIFY(!f.desktop.fileDialogs[0].save);
    QCOMPARE(f.desktop.fileDialogs[0].filter, QString("文本文件 .txt (*.txt);;所有文件 (*)"));
    // The first use offers no file name.
    QVERIFY(f.desktop.fileDialogs[0].fileName.isEmpty());
    // Export offers the imported name, in save mode, with the filter of the last use; a name
    // without an extension gets ".txt".
    f.desktop.fileAnswers.push_back(QString::fromStdString(dir.file("copy")));
    f.click("按钮2");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.fileDialogs.size(), size_t(2));
    QVERIFY(f.desktop.fileDialogs[1].save);
    // The export's dialog offers the imported path.
    QCOMPARE(f.desktop.fileDialogs[1].fileName, exampleFile());
    // Only the filter that was in use is offered, not the whole list.
    QCOMPARE(f.desktop.fileDialogs[1].filter, QString("文本文件 .txt (*.txt)"));
    // "copy" was answered with no extension, so the file is written as "copy.txt".
    QVERIFY(platform::fileExists(dir.file("copy.txt")));
    // The comparison panels' browse button: open mode, offering the name chosen last.
    f.desktop.fileAnswers.push_back("/data/compare.txt");
    f.click("按钮6");
    QVERIFY(!f.desktop.fileDialogs[2].save);
    // The dialog is shared, so `按钮6` offers the last name chosen in it: the export's "copy.txt".
    QCOMPARE(f.desktop.fileDialogs[2].fileName, QString::fromStdString(dir.file("copy.txt")));
    QCOMPARE(f.box("编辑框26")->text(), QString("/data/compare.txt"));
    // No answer is queued, so the dialog is cancelled.
    f.click("按钮6");  // cancelled: the box keeps its path
    QCOMPARE(f.box("编辑框26")->text(), QString("/data/compare.txt"));
    f.desktop.fileAnswers.push_back("/data/其他.txt");
    // `按钮7` fills its own box, `编辑框27`, and leaves `编辑框26` as it was.
    f.click("按钮7");
    QCOMPARE(f.box("编辑框27")->text(), QString("/data/其他.txt"));
  }

  void replacingAFileAsksFirst() {
    WindowFixture f;
    TempDir dir;
    const std::string original = readFile(exampleFile().toStdString());
    writeFile(dir.file("in.txt"), original);
    writeFile(dir.file("other.txt"), "other\r\n");
    writeFile(dir.file("typed.txt"), "typed\r\n");
    // `link.txt` names the imported file by a second path; the question must still call it the
    // imported file.
    symlink(dir.file("in.txt").c_str(), dir.file("link.txt").c_str());
    const auto path = [&](const char* name) { return QString::fromStdString(dir.file(name)); };
    QVERIFY(f.import(path("in.txt")));
    // Replaces the lines so that a file written by the export can be told apart from the original.
    f.state.store.workingLines = makeLines({"changed"});

    // Each answer No goes back to the dialog, offering the name just refused; the imported file
    // is named as such, under any of its names; a typed name is asked about with its extension.
    f.desktop.answerYes = false;
    f.desktop.fileAnswers = {path("in.txt"), path("link.txt"), path("other.txt"), path("typed"),
                             path("new.txt")};
    f.click("按钮2");
    QTRY_VERIFY(f.idle());
    const QString imported = "是导入数据的原文件，替换后原文件的内容将无法恢复。\n确定要替换它吗？";
    QCOMPARE(
        f.desktop.questions,
        (std::vector<QString>{path("in.txt") + " " + imported, path("link.txt") + " " + imported,
                              path("other.txt") + " 已经存在。\n要替换它吗？",
                              path("typed.txt") + " 已经存在。\n要替换它吗？"}));
    // Each question offers No as the preselected answer.
    for (ui::Answer preselected : f.desktop.preselections) QVERIFY(preselected == ui::Answer::No);
    // Six dialogs in all: the import's one and the export's five; dialog 2 offers "in.txt", the
    // name just refused, and dialog 5 offers "typed" with its extension added.
    QCOMPARE(f.desktop.fileDialogs.size(), size_t(6));
    QCOMPARE(f.desktop.fileDialogs[2].fileName, path("in.txt"));
    QCOMPARE(f.desktop.fileDialogs[5].fileName, path("typed.txt"));
    QCOMPARE(readFile(dir.file("in.txt")), original);
    QCOMPARE(readFile(dir.file("other.txt")), std::string("other\r\n"));
    QCOMPARE(readFile(dir.file("typed.txt")), std::string("typed\r\n"));
    QCOMPARE(readFile(dir.file("new.txt")), std::string("changed\r\n"));

    // Yes replaces; a cancelled dialog after a No writes nothing.
    f.desktop.questions.clear();
    // One answer, then an empty queue: No to "other.txt" reopens the dialog, which is cancelled.
    // That is one question, two more dialogs (6 to 8), and nothing written.
    f.desktop.fileAnswers = {path("other.txt")};
    f.click("按钮2");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.questions.size(), size_t(1));
    QCOMPARE(f.desktop.fileDialogs.size(), size_t(8));
    QCOMPARE(readFile(dir.file("other.txt")), std::string("other\r\n"));
    // With Yes, even the imported file itself is overwritten.
    f.desktop.answerYes = true;
    f.desktop.fileAnswers = {path("in.txt")};
    f.click("按钮2");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.texts().back(), QString("导出完毕！"));
    QCOMPARE(readFile(dir.file("in.txt")), std::string("changed\r\n"));
  }

  void removedLinesHaveAFolderOfTheUsers() {
    // The job asks from its own thread; the window answers with the user's data folder.
    QStandardPaths::setTestModeEnabled(true);
    WindowFixture f;
    std::atomic<bool> answered = false;
    Text folder;
    // `answered` is atomic because it is read on the window thread; `folder` is read only after
    // `join`, which makes its write visible.
    std::thread job([&] {
      folder = f.window->host().userDataFolder();
      answered = true;
    });
    // QTRY spins the event loop so the window thread can answer the job's request.
    QTRY_VERIFY(answered);
    job.join();
    QCOMPARE(QString::fromStdString(folder),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QVERIFY(!folder.empty());
  }

  void aUtf8FileShowsCopiesAndTakesAnyTypedCharacter() {
    WindowFixture f;
    TempDir dir;
    // A UTF-8 file that starts with a byte-order mark.
    writeFile(dir.file("utf8.txt"), "\xEF\xBB\xBF张三,北京\r\n李四,\xF0\x9F\x98\x80\r\n");
    QVERIFY(f.import(QString::fromStdString(dir.file("utf8.txt"))));
    // The message counts two lines and names the encoding, mark included.
    QCOMPARE(f.desktop.messages.back().text,
             QString("导入完毕，总数：2 行！\n文件是 UTF-8 编码（带字节顺序标记）。"));
    QCOMPARE(f.list().cellText(1, 1), QString::fromUtf8("李四,\xF0\x9F\x98\x80"));
    f.list().selectItem(1);
    f.window->copySelectedLine();  // "复制数据", Ctrl+C
    // The selected row's text reaches the clipboard whole, including the character outside GBK.
    QCOMPARE(f.desktop.clipboard, std::vector<QString>{QString::fromUtf8("李四,\xF0\x9F\x98\x80")});

    // A find text beyond GBK reaches UTF-8 lines whole.
    f.box("编辑框4")->setText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    f.box("编辑框6")->setText("★");
    // Checked directly rather than clicked; the start button acts on whichever radio is checked.
    f.button(kReplaceTextOperation.radio.formName)->setChecked(true);
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    // The mark is not part of the first stored line, and only the matching text in the second line
    // is replaced.
    QCOMPARE(linesOf(f.state.store.workingLines),
             (std::vector<std::string>{"张三,北京", "李四,★"}));

    // GBK lines refuse it with a message, and stay as they were.
    writeFile(dir.file("gbk.txt"), gbk("王五,上海\r\n"));
    // The import replaces the working lines with one GBK line.
    QVERIFY(f.import(QString::fromStdString(dir.file("gbk.txt"))));
    // Now the replacement text is the one GBK cannot hold.
    f.box("编辑框6")->setText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    f.box("编辑框4")->setText("王");
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.messages.back().text, QString("注意：输入的文字中有 GBK 无法表示的字符！"));
    QCOMPARE(f.desktop.messages.back().icon, MessageIcon::Error);
    // The error leaves the line as it was, still in GBK.
    QCOMPARE(linesOf(f.state.store.workingLines), std::vector<std::string>{gbk("王五,上海")});
  }

  void removedLinesMessageNamesThePathAndOpensItsFolder() {
    const std::string folder = platform::programDirectory();
    // Skipped when the program's folder cannot be written, since the removed lines are written
    // there.
    if (access(folder.c_str(), W_OK) != 0) QSKIP("the program's folder is not writable here");
    WindowFixture f;
    f.state.store.removedLines = makeLines({"gone1", "gone2"});
    // Keeps the message open so its action can be pressed.
    f.desktop.holdMessages = true;
    f.click("按钮5");
    QTRY_COMPARE(f.desktop.messages.size(), size_t(1));
    const auto& message = f.desktop.messages.back();
    QVERIFY(!message.modal);
    QCOMPARE(message.icon, MessageIcon::Information);
    // The usual words with the name, then the whole path: the folder is no longer a guess.
    const QStringList lines = message.text.split('\n');
    QCOMPARE(lines.size(), 2);
    const QString prefix = "文件已经写出到程序目录下的 ";
    QVERIFY2(lines[0].startsWith(prefix), qPrintable(message.text));
    // The file name follows the prefix on the first line; joined to the folder, it should equal
    // the full path on the second line.
    const std::string path = folder + "/" + lines[0].mid(prefix.size()).toStdString();
    QCOMPARE(lines[1], "完整路径：" + QString::fromStdString(path));
    // The removed lines are written with CRLF endings.
    QCOMPARE(readFile(path), std::string("gone1\r\ngone2\r\n"));
    // "打开文件夹" hands the folder to the desktop (the file manager) and closes the message.
    QCOMPARE(message.action.label, QString("打开文件夹"));
    QVERIFY(f.desktop.urls.empty());
    QCOMPARE(f.desktop.openMessages(), size_t(1));
    // `pressAction` returns true for a message with an action; pressing it hands the folder's file
    // URL over and closes the message.
    QVERIFY(f.desktop.pressAction(0));
    QCOMPARE(f.desktop.urls.size(), size_t(1));
    QCOMPARE(QUrl(f.desktop.urls.back()), QUrl::fromLocalFile(QString::fromStdString(folder)));
    QCOMPARE(QUrl(f.desktop.urls.back()).toLocalFile(), QString::fromStdString(folder));
    QCOMPARE(f.desktop.openMessages(), size_t(0));
    QTRY_VERIFY(f.idle());
    // Removed so that the export below, to the same path, finds no file and asks nothing.
    std::remove(path.c_str());

    // Other closing messages offer nothing to open.
    f.desktop.holdMessages = false;
    f.desktop.fileAnswers.push_back(QString::fromStdString(path));
    f.state.store.workingLines = makeLines({"kept"});
    f.click("按钮2");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.texts().back(), QString("导出完毕！"));
    QVERIFY(f.desktop.messages.back().action.label.isEmpty());
    // With no action, `pressAction` returns false.
    QVERIFY(!f.desktop.pressAction(f.desktop.messages.size() - 1));
    std::remove(path.c_str());
  }

  void aWrittenFileMessageFromAJobOpensItsFolder() {
    // The user's data folder when the program's folder is closed: any folder, Chinese and
    // spaces included, reaches the desktop as the folder's own file URL.
    WindowFixture f;
    const QString folder = QDir::tempPath() + "/被剔除 数据/quorvan";
    std::atomic<bool> shown = false;
    std::thread job([&] {
      // Called from a job thread with GBK bytes; the message shows the text decoded, and the
      // folder goes as a separate argument.
      f.window->host().showWrittenFileMessage(
          platform::utf8ToGbk("程序目录无法写入，文件已经写出到 " + folder.toStdString() + "/a.txt")
              .value(),
          folder.toStdString());
      shown = true;
    });
    QTRY_VERIFY(shown);
    job.join();
    QCOMPARE(f.desktop.messages.size(), size_t(1));
    QCOMPARE(f.desktop.messages[0].text, "程序目录无法写入，文件已经写出到 " + folder + "/a.txt");
    QCOMPARE(f.desktop.messages[0].owner, f.window.get());
    QVERIFY(f.desktop.pressAction(0));
    QCOMPARE(f.desktop.urls.size(), size_t(1));
    // The space and the Chinese characters survive the URL round trip.
    QCOMPARE(QUrl(f.desktop.urls[0]).toLocalFile(), folder);
  }

  void mergeAndFolderBrowsers() {
    WindowFixture f;
    f.desktop.filesAnswers.push_back({"/a/1.txt", "/a/2.txt", "/b/3.txt"});
    f.click("按钮4");
    // The chosen files are joined with "|" in the box.
    QCOMPARE(f.box("编辑框11")->text(), QString("/a/1.txt|/a/2.txt|/b/3.txt"));
    QCOMPARE(f.desktop.dialogTitles.back(), QString("请选择一个或多个文件"));
    f.click("按钮4");  // cancelled
    // A cancelled dialog leaves the list of files as it was.
    QCOMPARE(f.box("编辑框11")->text(), QString("/a/1.txt|/a/2.txt|/b/3.txt"));
    f.desktop.filesAnswers.push_back({"/a/only.txt"});
    f.click("按钮4");
    QCOMPARE(f.box("编辑框11")->text(), QString("/a/only.txt"));
    // A name with "|" would be cut in two by the merge: refused, the box unchanged.
    f.desktop.filesAnswers.push_back({"/a/x.txt", "/a/b|c.txt"});
    f.click("按钮4");
    QCOMPARE(f.box("编辑框11")->text(), QString("/a/only.txt"));
    QCOMPARE(f.desktop.messages.back().icon, MessageIcon::Error);

    // The folder browser starts at the home folder, whatever the box held.
    f.desktop.folderAnswers.push_back("/srv/parts");
    f.click("按钮8");
    QCOMPARE(f.box("编辑框36")->text(), QString("/srv/parts"));
    QCOMPARE(f.desktop.folderStarts.back(), QDir::homePath());
    QCOMPARE(f.desktop.dialogTitles.back(), QString("选择一个欲导出到的文件夹"));
    // Unlike the file browsers, a cancelled folder dialog empties its box.
    f.click("按钮8");  // cancelled: the box is emptied
    QCOMPARE(f.box("编辑框36")->text(), QString());
  }

  void closingAsksFirst() {
    WindowFixture f;
    f.state.store.workingLines = makeLines({"kept"});
    f.list().setItemCount(1);
    f.window->show();
    QSignalSpy closed(f.window.get(), &ui::MainWindow::closed);
    f.desktop.answerYes = false;
    // Answering No makes `close` return false: the window stays shown, `closed` is not emitted and
    // the list keeps its rows.
    QVERIFY(!f.window->close());
    QCOMPARE(f.desktop.questions, std::vector<QString>{"确定关闭程序？"});
    QVERIFY(f.window->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(f.list().cellText(0, 1), QString("kept"));
    f.desktop.answerYes = true;
    // With Yes, `close` succeeds and `closed` is emitted once.
    QVERIFY(f.window->close());
    QCOMPARE(closed.count(), 1);
  }

  void closingWhileJobsRun() {
    // A job waiting in its closing message, and a job whose dialog the window never showed.
    for (bool dialogPending : {false, true}) {
      WindowFixture f;
      f.window->show();
      f.desktop.holdMessages = true;
      if (dialogPending) {
        f.desktop.fileAnswers.push_back(exampleFile());
        // The import's dialog request is queued, but no event loop runs before the close, so it is
        // never shown.
        f.click("按钮1");  // its dialog request is not carried out before the window closes
      } else {
        QVERIFY(f.importHeld(exampleFile()));
        QCOMPARE(f.desktop.openMessages(), size_t(1));
      }
      QVERIFY(f.window->close());
      // Destroying the window waits for the job; afterwards the gate is free and no message is
      // left open.
      f.window.reset();  // waits for the job; it must not touch what is gone
      QVERIFY(!f.state.gate.busy());
      QCOMPARE(f.desktop.openMessages(), size_t(0));
    }
  }
};

// `QTEST_MAIN` creates the application and runs every slot; the moc include is needed because the
// `Q_OBJECT` class is defined in this file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
