// The window refuses a step that would not fit in memory, before anything changes: an import, a
// merge and the operations, through the budget's seam, and an import once under a real
// address-space limit in a child process, where the budget comes from the limit.
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <string>

#include "core/job_runner.h"
#include "platform/available_memory.h"
#include "tests/support/files.h"
#include "tests/support/memory_limit.h"
#include "tests/ui/window_fixture.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

using Lines = std::vector<std::string>;

// Everything a refused step must leave as it was.
struct Seen {
  Lines working;
  Lines removed;
  int32_t rows;
  QString title;
  size_t undoSteps;
  bool operator==(const Seen&) const = default;
};
Seen seen(WindowFixture& f) {
  return {linesOf(f.state.store.workingLines), linesOf(f.state.store.removedLines),
          f.list().itemCount(), f.window->windowTitle(), f.window->history().steps()};
}

bool run(WindowFixture& f, std::string_view radio) {
  f.button(radio)->setChecked(true);
  f.click("按钮3");
  return QTest::qWaitFor([&] { return f.idle(); }, 10000);
}

// `lines` eleven-digit numbers, CR LF.
std::string numbers(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::to_string(13800000000LL + i * 7919LL) + "\r\n";
  return text;
}

const QString kRefused = QStringLiteral("注意：内存不足，数据未改变！\n");

bool isRefusal(const ScriptedDesktop::Message& message, const QString& step) {
  return message.modal && message.icon == MessageIcon::Error &&
         message.text.startsWith(kRefused + step + QStringLiteral("约需 ")) &&
         message.text.contains(QStringLiteral("quorvan-cli"));
}

// The child's run: the example imported, then the address space limited to what the window
// maps now and 64 MiB more, then a file of 40 MiB (about 65 MiB with its handles).
int importUnderALimit(const QString& bigFile) {
  if (kSanitized) return 77;
  WindowFixture f;
  if (!f.import(exampleFile())) return 1;
  const Seen before = seen(f);
  if (!limitAddressSpaceToCurrentPlus(size_t(64) << 20)) return 77;
  // The machine's memory is far larger: a budget this small is the limit's.
  if (platform::availableMemoryBudget() > uint64_t(64) << 20) return 2;
  const size_t messages = f.desktop.messages.size();
  if (!f.import(bigFile)) return 3;
  if (f.desktop.messages.size() != messages + 1) return 4;
  if (!isRefusal(f.desktop.messages.back(), QStringLiteral("导入这个文件"))) return 5;
  if (!(seen(f) == before)) return 6;
  return 0;
}

}  // namespace

class MemoryRefusalTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { platform::setAvailableMemoryForTesting(std::nullopt); }

  void aFileThatWouldNotFitIsNotImported() {
    TempDir dir;
    writeFile(dir.file("big.txt"), numbers(20000));  // 260 KB
    WindowFixture f;
    QVERIFY(f.import(exampleFile()));
    f.box("编辑框1")->setText(",");
    QVERIFY(run(f, "单选框1"));  // a step to undo, and removed lines
    const Seen before = seen(f);
    QVERIFY(before.undoSteps > 0);

    platform::setAvailableMemoryForTesting(uint64_t(256) << 10);
    QVERIFY(f.import(QString::fromStdString(dir.file("big.txt"))));
    const auto& refusal = f.desktop.messages.back();
    QVERIFY2(isRefusal(refusal, QStringLiteral("导入这个文件")), qPrintable(refusal.text));
    QVERIFY(refusal.text.contains(QStringLiteral("现在可用的只有 256.0 KiB。")));
    QVERIFY(seen(f) == before);

    // With room for it, the same file comes in.
    platform::setAvailableMemoryForTesting(uint64_t(4) << 20);
    QVERIFY(f.import(QString::fromStdString(dir.file("big.txt"))));
    QCOMPARE(f.state.store.workingLines.count(), 20000);
  }

  void operationsAndMergesThatWouldNotFitAreNotBegun() {
    TempDir dir;
    writeFile(dir.file("other.txt"), numbers(40000));  // 520 KB
    const QString other = QString::fromStdString(dir.file("other.txt"));
    struct Case {
      const char* radio;
      QString step;
      uint64_t budget;
      const char* box = nullptr;  // a box naming the file the step reads
    };
    const Case cases[] = {
        {"单选框1", QStringLiteral("“剔除重复”"), 1024},
        {"单选框6", QStringLiteral("“快速排序”"), 1024},
        {"单选框9", QStringLiteral("“文本替换”"), 1024},
        {"单选框15", QStringLiteral("“加入空行”"), 1024},  // runs on the window thread
        // The lines alone would fit: the file read does not.
        {"单选框5", QStringLiteral("“合并文件”"), 512 << 10, "编辑框11"},
        {"单选框13", QStringLiteral("“文本对比剔除”"), 512 << 10, "编辑框26"},
    };
    WindowFixture f;
    QVERIFY(f.import(exampleFile()));
    f.box("编辑框1")->setText(",");
    f.box("编辑框31")->setText("5");
    for (const Case& c : cases) {
      if (c.box != nullptr) f.box(c.box)->setText(other);
      const Seen before = seen(f);
      const size_t messages = f.desktop.messages.size();
      platform::setAvailableMemoryForTesting(c.budget);
      QVERIFY(run(f, c.radio));
      QVERIFY2(f.desktop.messages.size() == messages + 1, c.radio);
      QVERIFY2(isRefusal(f.desktop.messages.back(), c.step),
               qPrintable(f.desktop.messages.back().text));
      QVERIFY2(seen(f) == before, c.radio);
      // The budget of the merge and the comparison is ample for the lines' own steps.
      if (c.budget > 1024) {
        QVERIFY(run(f, "单选框6"));
        QCOMPARE(f.desktop.messages.size(), messages + 1);
        Lines sorted = before.working;
        std::sort(sorted.begin(), sorted.end());
        QVERIFY(linesOf(f.state.store.workingLines) == sorted);
      }
    }
  }

  // For real: a child process under an address-space limit; the budget is the limit's.
  void underARealLimitTheImportIsRefused() {
    if (kSanitized) QSKIP("address-space limit under a sanitizer");
    TempDir dir;
    writeFile(dir.file("big.txt"), numbers(3200000));  // 41.6 MB
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--import-under-a-limit"), QString::fromStdString(dir.file("big.txt"))});
    QVERIFY(child.waitForFinished(60000));
    if (child.exitCode() == 77) QSKIP("cannot limit the address space");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("child check %1 failed: %2")
                            .arg(child.exitCode())
                            .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "--import-under-a-limit")
    return importUnderALimit(QString::fromLocal8Bit(argv[2]));
  MemoryRefusalTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "memory_refusal_test.moc"
