// A whole run through the window, as a user makes it: import the example file, "剔除重复",
// export, "显示上一次被剔除数据"; the files written hold exactly the lines they must.
#include <set>

#include "platform/files.h"
#include "platform/gbk.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

// Splits on CR LF only; a last line without one is still taken, and a closing CR LF adds no empty
// line: "a\r\nb" and "a\r\nb\r\n" both give {"a", "b"}.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Every line gets CR LF, the last included, matching what the window writes.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace

class WholeRunTest : public QObject {
  Q_OBJECT

 private slots:
  void importDedupeExportWriteRemoved() {
    // The expectation is built apart from the program: the first copy of each whole line is kept,
    // later copies removed, in input order.
    const std::vector<std::string> input = splitLines(readFile(exampleFile().toStdString()));
    std::vector<std::string> kept, removed;
    std::set<std::string> seen;
    // insert's second member is false for a line seen before, which sends it to removed.
    for (const auto& line : input) (seen.insert(line).second ? kept : removed).push_back(line);
    QVERIFY(!removed.empty());

    WindowFixture f;
    f.window->show();
    TempDir dir;
    QVERIFY(f.import(exampleFile()));
    QCOMPARE(f.desktop.texts().back(), QString("导入完毕，总数：%1 行！").arg(input.size()));
    QCOMPARE(f.list().itemCount(), int(input.size()));
    // The list shows the GBK bytes decoded, so its first cell in column 1 is compared with the
    // lossy decoding of the first input line.
    QCOMPARE(f.list().cellText(0, 1).toStdString(), platform::gbkToUtf8Lossy(input[0]));

    f.box("编辑框1")->setText(",");
    f.click("单选框1");
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.texts().back(), QString("剔除完成！重复数：%1").arg(removed.size()));
    QCOMPARE(f.list().itemCount(), int(kept.size()));

    const std::string exported = dir.file("kept.txt");
    f.desktop.fileAnswers.push_back(QString::fromStdString(exported));
    f.click("按钮2");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.texts().back(), QString("导出完毕！"));
    QVERIFY(readFile(exported) == joinLines(kept));

    f.click("按钮5");
    QTRY_VERIFY(f.idle());
    const QString message = f.desktop.texts().back();
    const QString prefix = "文件已经写出到程序目录下的 ";
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    // The usual words with the file's name, then its full path on a line of its own.
    const QStringList lines = message.split('\n');
    QCOMPARE(lines.size(), 2);
    // The name after the prefix, joined to the program directory, must equal the full path given
    // on the second line.
    const std::string path =
        platform::programDirectory() + "/" + lines[0].mid(prefix.size()).toStdString();
    QCOMPARE(lines[1], "完整路径：" + QString::fromStdString(path));
    const std::string written = readFile(path);
    // Deleted before the check so a failing comparison leaves no file in the program directory.
    platform::deleteFile(path);
    QVERIFY(written == joinLines(removed));
    // Every message of the run was modeless.
    for (const auto& shown : f.desktop.messages) QVERIFY(!shown.modal);
  }
};

QTEST_MAIN(WholeRunTest)
#include "whole_run_test.moc"
