// The window as a desktop tool: its size on the screen and when resized, remembered across
// runs; the dialogs' starting folders and filters; title and icon; the bar when a job's message
// opens; a folder that cannot be opened; the questions before closing and before a split.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGroupBox>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <thread>

#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

struct Geometry {
  QRect list, progress, group, tabs;
};
Geometry geometryOf(WindowFixture& f) {
  return {f.list().geometry(), f.window->control("进度条1")->geometry(),
          f.window->control("分组框1")->geometry(), f.window->control("选择夹2")->geometry()};
}

// The Parts' places, moved down by `down` and the list and bar widened by `wider`.
Geometry expected(int wider, int down) {
  return {QRect(0, 0, 1119 + wider, 500 + down), QRect(1, 501 + down, 1115 + wider, 23),
          QRect(1, 519 + down, 1115, 105), QRect(-2, 623 + down, 1118, 72)};
}

void compare(const Geometry& a, const Geometry& b) {
  QCOMPARE(a.list, b.list);
  QCOMPARE(a.progress, b.progress);
  QCOMPARE(a.group, b.group);
  QCOMPARE(a.tabs, b.tabs);
}

}  // namespace

class DailyWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void resizesRemembersAndFitsTheScreen() {
    {
      WindowFixture f;
      f.window->show();
      compare(geometryOf(f), expected(0, 0));
      QVERIFY(!f.window->windowIcon().isNull());
      QCOMPARE(f.window->minimumWidth(), 1123);
      f.window->resize(1400, 900);
      compare(geometryOf(f), expected(277, 176));
      f.window->resize(1123, 724);
      compare(geometryOf(f), expected(0, 0));
      f.window->resize(1300, 800);
      QVERIFY(f.window->close());
      // A new run on the same desktop opens at the size left.
      f.window = std::make_unique<ui::MainWindow>(f.state, f.desktop);
      QCOMPARE(f.window->size(), QSize(1300, 800));
    }
    // A screen with less room than the window's own size: the list gives up the height, the
    // settings keep theirs, and the frame stays on the screen.
    WindowFixture f;
    f.window.reset();
    f.desktop.screenArea = QRect(0, 0, 1280, 690);
    f.window = std::make_unique<ui::MainWindow>(f.state, f.desktop);
    f.window->show();
    QVERIFY(f.window->height() <= 690 - 40);
    const int down = f.window->height() - 724;
    compare(geometryOf(f), expected(0, down));
    QVERIFY(QRect(0, 0, 1280, 690).contains(f.window->geometry()));
  }

  // Run a second time with QT_SCALE_FACTOR=1.5 on a 1920 x 1080 screen (see CMakeLists.txt).
  void opensWithinTheRealScreen() {
    WindowFixture f;
    f.window.reset();
    f.desktop.screenArea.reset();
    f.window = std::make_unique<ui::MainWindow>(f.state, f.desktop);
    f.window->show();
    const QRect area = f.window->screen()->availableGeometry();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "1.5") QCOMPARE(area.size(), QSize(1280, 720));
    QTRY_VERIFY(area.contains(f.window->frameGeometry()));
    if (area.width() >= 1123 + 16 && area.height() >= 724 + 40) {
      QCOMPARE(f.window->size(), QSize(1123, 724));
    } else if (area.width() >= 1123 + 16 && area.height() > 344 + 40) {
      // Only the list is shorter; the settings are whole inside the window.
      compare(geometryOf(f), expected(0, f.window->height() - 724));
      QVERIFY(geometryOf(f).tabs.bottom() < f.window->height());
    }
  }

  void dialogsStartWhereTheDataIs() {
    TempDir dir;
    const QString data = QString::fromStdString(dir.path());
    writeFile(dir.file("data.csv"), "x\r\n");
    WindowFixture f;
    QVERIFY(f.import(data + "/data.csv"));
    QCOMPARE(f.desktop.fileDialogs.back().filter, QString("文本文件 .txt (*.txt);;所有文件 (*)"));
    QCOMPARE(f.window->windowTitle(), QString("data.csv - Quorvan文本处理工具V1.0.32"));
    f.click("按钮4");  // merge
    QCOMPARE(f.desktop.filesStarts.back(), data);
    f.click("按钮8");  // the split's folder
    QCOMPARE(f.desktop.folderStarts.back(), data);
    f.click("按钮6");  // comparison
    QCOMPARE(f.desktop.fileDialogs.back().filter, QString("文本文件 .txt (*.txt);;所有文件 (*)"));

    // After a restart the first dialog starts there too.
    f.window = std::make_unique<ui::MainWindow>(f.state, f.desktop);
    f.click("按钮6");
    QCOMPARE(f.desktop.fileDialogs.back().folder, data);
    QVERIFY(f.desktop.fileDialogs.back().fileName.isEmpty());
  }

  void theBarIsFullWhenTheMessageOpens() {
    WindowFixture f;
    auto* bar = f.window->control<QProgressBar>("进度条1");
    std::vector<int> atMessage;
    f.desktop.onMessage = [&] { atMessage.push_back(bar->value()); };
    QVERIFY(f.import(exampleFile()));
    QCOMPARE(atMessage, std::vector<int>{100});
  }

  void aFolderThatCannotOpenSaysSo() {
    WindowFixture f;
    f.desktop.opensUrls = false;
    const QString folder = "/srv/被剔除";
    std::thread job(
        [&] { f.window->host().showWrittenFileMessage(Text("done"), folder.toStdString()); });
    QTRY_COMPARE(f.desktop.messages.size(), size_t(1));
    job.join();
    QVERIFY(f.desktop.pressAction(0));
    QCOMPARE(f.desktop.texts().back(), "注意：无法打开文件夹：" + folder);
    QCOMPARE(f.desktop.messages.back().icon, MessageIcon::Error);
  }

  void closingDuringAnExportSaysTheFileIsNotWritten() {
    TempDir dir;
    const std::string fifo = dir.file("slow.txt");
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    // A pipe that nobody reads yet: the export fills it and waits inside its frame.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    WindowFixture f;
    f.window->show();
    f.state.store.workingLines =
        makeLines(std::vector<std::string>(20000, "a line of some length"));
    f.desktop.fileAnswers.push_back(QString::fromStdString(fifo));
    f.click("按钮2");
    QTRY_COMPARE(f.desktop.fileDialogs.size(), size_t(1));
    QTest::qWait(100);
    QVERIFY(f.state.gate.busy());
    f.desktop.answerYes = false;
    QVERIFY(!f.window->close());
    QCOMPARE(f.desktop.questions.back(),
             "确定关闭程序？\n正在导出的文件 " + QString::fromStdString(fifo) + " 将不会写出。");
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    std::thread drain([reader] {
      char bytes[4096];
      while (read(reader, bytes, sizeof bytes) > 0) {
      }
    });
    QTRY_VERIFY(f.idle());
    drain.join();
    close(reader);
    QVERIFY(!f.window->close());
    QCOMPARE(f.desktop.questions.back(), QString("确定关闭程序？"));
  }

  void aSplitAsksBeforeReplacingParts() {
    TempDir dir;
    writeFile(dir.file("in.txt"), "1\r\n2\r\n3\r\n4\r\n");
    writeFile(dir.file("2_in.txt"), "old\r\n");
    WindowFixture f;
    QVERIFY(f.import(QString::fromStdString(dir.file("in.txt"))));
    f.box("编辑框34")->setText("2");
    f.box("编辑框36")->setText(QString::fromStdString(dir.path()));
    f.button("单选框18")->setChecked(true);
    f.desktop.answerYes = false;
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.questions.back(), QString::fromStdString(dir.file("2_in.txt")) +
                                             " 等分割导出的文件已经存在。\n要替换它们吗？");
    QCOMPARE(readFile(dir.file("2_in.txt")), std::string("old\r\n"));
    QVERIFY(listFolder(dir.path()) == (std::vector<std::string>{"2_in.txt", "in.txt"}));
    f.desktop.answerYes = true;
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(readFile(dir.file("2_in.txt")), std::string("3\r\n4\r\n"));
  }
};

QTEST_MAIN(DailyWindowTest)
#include "daily_window_test.moc"
