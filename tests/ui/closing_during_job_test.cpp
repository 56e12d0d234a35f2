// Closing the window while a job runs ends the process at once (issue 20, item 6): the user
// does not wait for the job, the job's half-written file is never published and its temporary
// file goes. The program's own end (ui/program.h runUntilClosed) runs in a child process of this
// test, over the scripted desktop, so that the test sees the process end.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "platform/syscalls.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"
#include "ui/program.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

constexpr const char* kChildFolder = "QUORVAN_CLOSING_CHILD";
constexpr int kReturnedNormally = 7;

// Set by the job's thread when the export's first block reaches the file; the job then never
// comes back from that write, so only the end of the process can end it.
std::atomic<bool> exportWriting = false;

ssize_t blockingWrite(int fd, const void* buffer, size_t size) {
  if (fd <= STDERR_FILENO) return platform::realSysCalls().write(fd, buffer, size);
  const ssize_t put = platform::realSysCalls().write(fd, buffer, size);
  exportWriting = true;
  for (;;) pause();
  return put;
}

// The child: the window over the scripted desktop, an export to `folder`/out.txt (an existing
// file, which the window asks to replace: Yes), and the window closed (Yes again) as soon as
// the export writes. Runs and ends through runUntilClosed as the program does.
int closingChild(QApplication& app, const QString& folder) {
  WindowFixture f;
  // About 2.6 MB: the export writes its first 1 MiB block long before its end.
  f.state.store.workingLines = makeLines(std::vector<std::string>(200000, "13800138000"));
  f.list().setItemCount(f.state.store.workingLines.count());
  f.desktop.answerYes = true;
  f.desktop.fileAnswers.push_back(folder + "/out.txt");
  platform::sysCalls().write = blockingWrite;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!exportWriting) return;
    poll.stop();
    f.window->close();
  });
  poll.start(5);
  QTimer::singleShot(0, [&] { f.click("按钮2"); });
  ui::runUntilClosed(app, *f.window, f.state, std::nullopt);
  // Only reached when no job ran at the end: the export would have been waited for.
  std::_Exit(kReturnedNormally);
}

}  // namespace

class ClosingDuringJobTest : public QObject {
  Q_OBJECT

 private slots:
  void closingDuringAnExportEndsTheProcessAndPublishesNothing() {
    TempDir dir;
    writeFile(dir.file("out.txt"), "old\r\n");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildFolder, QString::fromStdString(dir.path()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // The job would never end by itself: only the end of the process ends it.
    QVERIFY2(child.waitForFinished(60000), "the process waited for the job");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);  // the program's own status, not kReturnedNormally
    // The old file as it was; the half-written temporary file is gone.
    QCOMPARE(readFile(dir.file("out.txt")), std::string("old\r\n"));
    QCOMPARE(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(kChildFolder))
    return closingChild(app, qEnvironmentVariable(kChildFolder));
  ClosingDuringJobTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "closing_during_job_test.moc"
