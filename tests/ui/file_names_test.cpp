// File names as the system gives them: a UTF-8 name outside GBK, a name in GBK bytes (as
// unzipped from a Windows archive) and a name that is no encoding at all are imported,
// exported, merged, compared and split into through the window's dialogs and boxes, and every
// place that names them shows them as UTF-8 where they are, \xHH elsewhere.
#include <QFile>
#include <algorithm>

#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"
#include "ui/window_layout.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

struct Name {
  std::string bytes;
  QString shown;
};

const Name kNames[] = {
    {"Gr\xC3\xB6\xC3\x9F"
     "e.txt",
     QString::fromUtf8("Größe.txt")},
    {"\xE8\xA1\xA8\xF0\x9F\x98\x80.txt", QString::fromUtf8("表\xF0\x9F\x98\x80.txt")},
    {"\xD6\xD0\xCE\xC4.txt", QStringLiteral("\\xD6\\xD0\\xCE\\xC4.txt")},
    {"bad\xFF\xFE.txt", QStringLiteral("bad\\xFF\\xFE.txt")},
};

// The path as Qt's own dialog gives it: U+FFFD for each byte that is not UTF-8.
QString asQtGivesIt(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool run(WindowFixture& f, const char* radio) {
  f.button(radio)->setChecked(true);
  f.click("按钮3");
  return QTest::qWaitFor([&] { return f.idle(); }, 10000);
}

}  // namespace

class FileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyPathRoleKeepsTheNamesBytes() {
    for (const Name& name : kNames) {
      const QString seen = name.shown;
      TempDir dir;
      const QString shownDir = QString::fromStdString(dir.path()) + "/";
      writeFile(dir.file(name.bytes), "b\r\na\r\n");
      writeFile(dir.file("m-" + name.bytes), "c\r\n");
      writeFile(dir.file("s-" + name.bytes), "a\r\n");
      // An existing file: the only kind of name outside UTF-8 a user can pick in a dialog.
      writeFile(dir.file("out-" + name.bytes), "old\r\n");
      WindowFixture f;

      QVERIFY(f.import(asQtGivesIt(dir.file(name.bytes))));
      QCOMPARE(f.desktop.texts().back(), QString("导入完毕，总数：2 行！"));
      QCOMPARE(f.state.store.lastImportedPath, dir.file(name.bytes));
      QCOMPARE(f.window->windowTitle(),
               seen + " - " + QString::fromUtf8(ui::kWindowTitle.data(), ui::kWindowTitle.size()));

      f.desktop.filesAnswers.push_back({asQtGivesIt(dir.file("m-" + name.bytes))});
      f.click("按钮4");
      QCOMPARE(f.box("编辑框11")->text(), shownDir + "m-" + seen);
      QVERIFY(run(f, "单选框5"));
      QCOMPARE(linesOf(f.state.store.workingLines), (std::vector<std::string>{"b", "a", "c"}));

      f.desktop.fileAnswers.push_back(asQtGivesIt(dir.file("s-" + name.bytes)));
      f.click("按钮6");
      QCOMPARE(f.box("编辑框26")->text(), shownDir + "s-" + seen);
      QVERIFY(run(f, "单选框13"));
      QCOMPARE(sorted(linesOf(f.state.store.workingLines)), (std::vector<std::string>{"b", "c"}));

      f.desktop.fileAnswers.push_back(asQtGivesIt(dir.file("out-" + name.bytes)));
      f.click("按钮2");
      QTRY_VERIFY(f.idle());
      QCOMPARE(f.desktop.questions.back(), shownDir + "out-" + seen + " 已经存在。\n要替换它吗？");
      QCOMPARE(f.desktop.texts().back(), QString("导出完毕！"));
      std::string exported;
      for (const auto& line : linesOf(f.state.store.workingLines)) exported += line + "\r\n";
      QCOMPARE(readFile(dir.file("out-" + name.bytes)), exported);

      // Split's folder bears the name too; its parts are the imported name with the prefix.
      const std::string folder = dir.file("parts-" + name.bytes);
      std::string reason;
      QVERIFY(platform::createFolders(folder, reason));
      f.desktop.folderAnswers.push_back(asQtGivesIt(folder));
      f.click("按钮8");
      QCOMPARE(f.box("编辑框36")->text(), shownDir + "parts-" + seen);
      f.box("编辑框34")->setText("2");
      QVERIFY(run(f, "单选框18"));
      QCOMPARE(listFolder(folder),
               (std::vector<std::string>{"1_" + name.bytes, "2_" + name.bytes}));

      // A message about the file names it as the title does.
      std::remove(dir.file("s-" + name.bytes).c_str());
      QVERIFY(platform::createFolders(dir.file("s-" + name.bytes), reason));
      QVERIFY(run(f, "单选框13"));
      const QString message = f.desktop.texts().back();
      QVERIFY2(message.startsWith("注意：无法读取文件：" + shownDir + "s-" + seen + "\n"),
               qPrintable(f.desktop.texts().join("#")));
    }
  }
};

QTEST_MAIN(FileNamesTest)
#include "file_names_test.moc"
