// The window as a desktop starts it: a file named on the command line or dropped on the list is
// imported as "导入" imports the file the user chooses.
#include <QCommandLineParser>
#include <QDir>
#include <QMimeData>
#include <QUrl>

#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"
#include "ui/program.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

// Returns a new QMimeData that the caller owns. The tests hold these in unique_ptr.
QMimeData* urls(const QList<QUrl>& list) {
  auto* data = new QMimeData;
  data->setUrls(list);
  return data;
}

// Whether the list takes these URLs when they are dragged over it.
bool takesDrag(ui::VirtualList& list, const QMimeData& data) {
  // The drag offers both copy and move at (10, 10).
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  // The accepted flag is cleared first, so only the list's own handler can make the result true.
  enter.setAccepted(false);
  QApplication::sendEvent(list.viewport(), &enter);
  // The list takes a drag only if it accepts the event and chooses the copy action.
  return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

// Qt delivers a drop to the widget that took the drag when it entered.
void drop(ui::VirtualList& list, const QMimeData& data) {
  // The result is ignored, so the drop is sent even after a refused drag. This lets tests check
  // that a refused drop changes nothing.
  takesDrag(list, data);
  QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &event);
}

}  // namespace

class DesktopProgramTest : public QObject {
  Q_OBJECT

 private slots:
  // A null file means none is named. After "--", "-a.txt" is a file name rather than an option.
  // Two files or an unknown option set an error.
  void theCommandLineNamesOneFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");  // null: none
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("error");
    QTest::newRow("no file") << QStringList{"quorvan"} << QString() << false << false;
    QTest::newRow("a file") << QStringList{"quorvan", "数据.txt"} << "数据.txt" << false << false;
    QTest::newRow("a name like an option")
        << QStringList{"quorvan", "--", "-a.txt"} << "-a.txt" << false << false;
    QTest::newRow("help") << QStringList{"quorvan", "--help"} << QString() << true << false;
    QTest::newRow("two files") << QStringList{"quorvan", "a.txt", "b.txt"} << QString() << false
                               << true;
    QTest::newRow("unknown option")
        << QStringList{"quorvan", "--sort", "a.txt"} << QString() << false << true;
  }
  void theCommandLineNamesOneFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(bool, help);
    QFETCH(bool, error);
    QCommandLineParser parser;
    const ui::CommandLine command = ui::readCommandLine(parser, arguments);
    // value_or maps "no file" to a null QString, matching the data column.
    QCOMPARE(command.file.value_or(QString()), file);
    QCOMPARE(command.help, help);
    QCOMPARE(!command.error.isEmpty(), error);
  }

  void aFileNamedAtStartIsImportedWithoutTheDialog() {
    WindowFixture f;
    // importFile imports directly: no file dialog opens, and the example gives 380 lines.
    QVERIFY(f.window->importFile(exampleFile()));
    QTRY_VERIFY(f.idle());
    QVERIFY(f.desktop.fileDialogs.empty());
    QCOMPARE(f.desktop.texts(), QStringList{"导入完毕，总数：380 行！"});
    QCOMPARE(f.state.store.workingLines.count(), 380);
    QCOMPARE(f.list().itemCount(), 380);
    QCOMPARE(f.state.store.lastImportedPath, exampleFile().toStdString());
    // The shared dialog offers it next time, as if it had been chosen there.
    f.click("按钮1");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.fileDialogs.size(), size_t(1));
    QCOMPARE(f.desktop.fileDialogs[0].fileName, exampleFile());

    // A name relative to the folder the program was started in is made absolute.
    const QString started = QDir::currentPath();
    // The current folder is changed only for this call and restored at once. The relative name
    // must be stored in lastImportedPath as the same absolute path.
    QDir::setCurrent(examplesFolder());
    QVERIFY(f.window->importFile("mobile-numbers.txt"));
    QDir::setCurrent(started);
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.state.store.lastImportedPath, exampleFile().toStdString());
  }

  void aFileThatCannotBeImportedChangesNothing() {
    WindowFixture f;
    TempDir dir;
    f.state.store.workingLines = makeLines({"kept"});
    f.list().setItemCount(1);
    const QString missing = QString::fromStdString(dir.file("没有.txt"));
    // importFile still returns true for a missing file. The failure shows as one message, and the
    // lines and lastImportedPath stay as they were.
    QVERIFY(f.window->importFile(missing));
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.messages.size(), size_t(1));
    QVERIFY2(f.desktop.messages[0].text.startsWith("注意：无法读取文件：" + missing),
             qPrintable(f.desktop.messages[0].text));
    QCOMPARE(linesOf(f.state.store.workingLines), std::vector<std::string>{"kept"});
    QCOMPARE(f.list().itemCount(), 1);
    QVERIFY(f.state.store.lastImportedPath.empty());
  }

  void aFileDroppedOnTheListIsImported() {
    WindowFixture f;
    const QUrl example = QUrl::fromLocalFile(exampleFile());
    std::unique_ptr<QMimeData> one(urls({example}));
    std::unique_ptr<QMimeData> two(urls({example, example}));
    std::unique_ptr<QMimeData> web(urls({QUrl("https://example.invalid/a.txt")}));
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(exampleFile());
    // Only a single local file URL is taken. Two URLs, a web URL or plain text are refused.
    QVERIFY(takesDrag(f.list(), *one));
    QVERIFY(!takesDrag(f.list(), *two));
    QVERIFY(!takesDrag(f.list(), *web));
    QVERIFY(!takesDrag(f.list(), *text));

    // Not while a job holds the controls, as "导入" is then disabled.
    f.state.gate.acquire();
    QVERIFY(!takesDrag(f.list(), *one));
    drop(f.list(), *one);
    QVERIFY(!f.window->importFile(exampleFile()));
    f.state.gate.release();
    QVERIFY(f.desktop.messages.empty());

    // A drop that is taken imports the file without a dialog, just as importFile does.
    drop(f.list(), *one);
    QTRY_VERIFY(f.idle());
    QVERIFY(f.desktop.fileDialogs.empty());
    QCOMPARE(f.desktop.texts(), QStringList{"导入完毕，总数：380 行！"});
    QCOMPARE(f.list().itemCount(), 380);
    QCOMPARE(f.state.store.lastImportedPath, exampleFile().toStdString());
  }
};

QTEST_MAIN(DesktopProgramTest)
#include "desktop_program_test.moc"
