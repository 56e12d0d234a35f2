// Real faults of the machine, not of the seam: a full disk, no permission, a file-size limit,
// a process killed while writing. Each runs in a child process, since it changes the process
// (mounts, user, limits); a machine that cannot make the fault skips the test.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "core/engine_state.h"
#include "core/job_runner.h"
#include "io/import_export.h"
#include "io/merge_split.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/interrupts.h"
#include "platform/syscalls.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tests/support/skip.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::listFolder;
using testing::makeLines;
using testing::readFile;
using testing::RecordingHost;
using testing::runningAsRoot;
using testing::TempDir;
using testing::writeFile;

constexpr int kCannot = 77;

std::string programDirectory() { return *platform::gbkToUtf8(platform::programDirectory()); }

// Runs `check` in a child process; its exit code (0 = every check held, kCannot = the fault
// cannot be made here, else the number of the failed check).
int inChild(const std::function<int()>& check) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#define CHECK_OR_EXIT(n, condition)                                 \
  do {                                                              \
    if (!(condition)) {                                             \
      std::fprintf(stderr, "check %d failed: %s\n", n, #condition); \
      return n;                                                     \
    }                                                               \
  } while (false)

std::string exportTo(EngineState& state, const std::string& target) {
  RecordingHost host;
  host.answerDialog(target);
  Job job(state, host, FrameKind::File);
  runJob(job, kExportSteps);
  return host.lastMessage();
}

LineList manyLines(int count) {
  std::vector<std::string> lines(size_t(count), std::string(100, 'x'));
  return makeLines(lines);
}

TEST(RealFaults, AFullDiskKeepsTheOldFilesAndLeavesNoTemporaryFile) {
  TempDir dir;
  int result = inChild([&] {
    if (unshare(CLONE_NEWNS) != 0) return kCannot;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kCannot;
    if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m") != 0) return kCannot;
    const std::string old(200000, 'o');
    writeFile(dir.file("out.txt"), old);
    writeFile(dir.file("1_in.txt"), "old part");
    EngineState state;
    state.store.workingLines = manyLines(20000);  // about 2 MB
    state.store.lastImportedPath = "in.txt";
    std::string message = exportTo(state, dir.file("out.txt"));
    CHECK_OR_EXIT(1, message.rfind("注意：无法写入文件：" + dir.file("out.txt") + "\n", 0) == 0);
    CHECK_OR_EXIT(2, readFile(dir.file("out.txt")) == old);
    CHECK_OR_EXIT(3, (listFolder(dir.path()) == std::vector<std::string>{"1_in.txt", "out.txt"}));
    CHECK_OR_EXIT(4, state.store.workingLines.count() == 20000);

    // Split: the first part fits, a later one does not; every part goes again.
    RecordingHost host;
    host.setText(kSplitPartsBox, "4");
    host.setText(kSplitFolderBox, dir.path());
    Job job(state, host);
    runJob(job, kSplitExportOperation.steps);
    CHECK_OR_EXIT(5, host.lastMessage().rfind("注意：无法写入文件：" + dir.path() + "/", 0) == 0);
    CHECK_OR_EXIT(6, readFile(dir.file("1_in.txt")) == "old part");
    CHECK_OR_EXIT(7, (listFolder(dir.path()) == std::vector<std::string>{"1_in.txt", "out.txt"}));
    return 0;
  });
  if (result == kCannot) QUORVAN_SKIP("no private mount namespace with a tmpfs here");
  EXPECT_EQ(result, 0);
}

// As the unprivileged user "nobody" when the test runs as root, else as the user itself.
int asUnprivileged(const std::function<int()>& check) {
  return inChild([&] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      return kCannot;
    if (geteuid() == 0) return kCannot;
    return check();
  });
}

TEST(RealFaults, PermissionDeniedIsReportedAndChangesNothing) {
  TempDir dir;
  chmod(dir.path().c_str(), 0777);
  writeFile(dir.file("secret.txt"), "a\r\n");
  chmod(dir.file("secret.txt").c_str(), 0000);
  writeFile(dir.file("locked.txt"), "old\r\n");
  chmod(dir.file("locked.txt").c_str(), 0444);
  mkdir(dir.file("closed").c_str(), 0555);
  int result = asUnprivileged([&] {
    EngineState state;
    state.store.workingLines = makeLines({"keep"});
    RecordingHost host;
    host.answerDialog(dir.file("secret.txt"));
    Job job(state, host, FrameKind::File);
    runJob(job, kImportSteps);
    CHECK_OR_EXIT(1, host.lastMessage().rfind(
                         "注意：无法读取文件：" + dir.file("secret.txt") + "\n", 0) == 0);
    CHECK_OR_EXIT(2, linesOf(state.store.workingLines) == std::vector<std::string>{"keep"});

    std::string message = exportTo(state, dir.file("locked.txt"));
    CHECK_OR_EXIT(3, message.rfind("注意：无法写入文件：" + dir.file("locked.txt") + "\n", 0) == 0);
    message = exportTo(state, dir.file("closed/out.txt"));
    CHECK_OR_EXIT(
        4, message.rfind("注意：无法写入文件：" + dir.file("closed/out.txt") + "\n", 0) == 0);

    // The removed-lines file goes beside the program, whose folder nobody may not write to.
    if (access(programDirectory().c_str(), W_OK) == 0) return 0;
    state.store.removedLines = makeLines({"r"});
    RecordingHost other;
    Job removed(state, other, FrameKind::File);
    runJob(removed, kWriteRemovedLinesSteps);
    CHECK_OR_EXIT(
        5, other.lastMessage().rfind("注意：无法写入文件：" + programDirectory() + "/", 0) == 0);
    CHECK_OR_EXIT(6, linesOf(state.store.removedLines) == std::vector<std::string>{"r"});
    return 0;
  });
  if (result == kCannot) QUORVAN_SKIP("cannot run as an unprivileged user here");
  EXPECT_EQ(result, 0);
  chmod(dir.file("locked.txt").c_str(), 0644);
  EXPECT_EQ(readFile(dir.file("locked.txt")), "old\r\n");
  EXPECT_TRUE(listFolder(dir.file("closed")).empty());
  EXPECT_EQ(listFolder(dir.path()),
            (std::vector<std::string>{"closed", "locked.txt", "secret.txt"}));
}

// An installed program's folder is closed to its user: the removed lines go to the user's data
// folder, made when missing, and the message gives the whole path.
TEST(RealFaults, RemovedLinesGoToTheUserDataFolderWhenTheProgramFolderIsClosed) {
  TempDir dir;
  chmod(dir.path().c_str(), 0777);
  mkdir(dir.file("closed").c_str(), 0555);
  int result = asUnprivileged([&] {
    if (access(programDirectory().c_str(), W_OK) == 0) return kCannot;
    EngineState state;
    state.store.removedLines = makeLines({"r1", "", "r2"});
    RecordingHost host;
    host.setUserDataFolder(dir.file("home/.local/share/quorvan"));
    Job job(state, host, FrameKind::File);
    runJob(job, kWriteRemovedLinesSteps);
    const std::string prefix =
        "程序目录无法写入，文件已经写出到 " + dir.file("home/.local/share/quorvan/");
    const std::string message = host.lastMessage();
    CHECK_OR_EXIT(1, message.rfind(prefix, 0) == 0 && message.find('\n') == std::string::npos);
    CHECK_OR_EXIT(2, readFile(message.substr(message.find(dir.path()))) == "r1\r\n\r\nr2\r\n");
    CHECK_OR_EXIT(3, listFolder(dir.file("home/.local/share/quorvan")).size() == 1);
    CHECK_OR_EXIT(7, host.lastMessageFolder() == dir.file("home/.local/share/quorvan"));

    // A data folder that cannot be made either: the error names the path not written.
    RecordingHost closed;
    closed.setUserDataFolder(dir.file("closed/quorvan"));
    Job second(state, closed, FrameKind::File);
    runJob(second, kWriteRemovedLinesSteps);
    CHECK_OR_EXIT(4, closed.lastMessage().rfind(
                         "注意：无法写入文件：" + dir.file("closed/quorvan/"), 0) == 0);
    CHECK_OR_EXIT(5,
                  linesOf(state.store.removedLines) == (std::vector<std::string>{"r1", "", "r2"}));
    return 0;
  });
  if (result == kCannot)
    QUORVAN_SKIP("no unprivileged user for whom the program's folder is closed");
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(listFolder(dir.file("closed")).empty());
}

// A file-size limit makes the write fail (EFBIG) instead of killing the process.
TEST(RealFaults, AFileSizeLimitIsAnErrorNotAKill) {
  TempDir dir;
  writeFile(dir.file("out.txt"), "old");
  int result = inChild([&] {
    platform::ignoreWriteSignals();
    rlimit limit{16 * 1024, 16 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kCannot;
    EngineState state;
    state.store.workingLines = manyLines(20000);
    std::string message = exportTo(state, dir.file("out.txt"));
    CHECK_OR_EXIT(1, message.rfind("注意：无法写入文件：" + dir.file("out.txt") + "\n", 0) == 0);
    return 0;
  });
  if (result == kCannot) QUORVAN_SKIP("cannot lower the file-size limit");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readFile(dir.file("out.txt")), "old");
  EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

// Address-space limits do not mix with the sanitizers' shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A file too big for the memory left: a clear message, and the old lines stay.
TEST(RealFaults, RunningOutOfMemoryWhileImportingKeepsTheOldLines) {
  if (kSanitized) QUORVAN_SKIP("address-space limit under a sanitizer");
  TempDir dir;
  writeFile(dir.file("big.txt"), std::string(300 << 20, '1') + "\r\n");
  int result = inChild([&] {
    EngineState state;
    state.store.workingLines = makeLines({"keep"});
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // Room for what the process has now and some, but not for the file's one line.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    if (pages == 0) return kCannot;
    limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (200 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return kCannot;
    RecordingHost host;
    host.answerDialog(dir.file("big.txt"));
    Job job(state, host, FrameKind::File);
    runJob(job, kImportSteps);
    CHECK_OR_EXIT(
        1, host.lastMessage() == "注意：无法读取文件：" + dir.file("big.txt") + "\n内存不足。");
    CHECK_OR_EXIT(2, linesOf(state.store.workingLines) == std::vector<std::string>{"keep"});
    return 0;
  });
  if (result == kCannot) QUORVAN_SKIP("cannot limit the address space");
  EXPECT_EQ(result, 0);
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// In a child: the handler installed as the programs install it, whatever the test runner did
// with the signals.
void installInterruptHandler() {
  for (int signal : kInterrupts) std::signal(signal, SIG_DFL);
  platform::removeTemporariesOnSignal();
}

// In a child: the first block written to any file says so on `signalFd`, and its thread then
// stops for good.
void stopAtTheFirstWrite(int fd) {
  static int signalFd;
  signalFd = fd;
  platform::sysCalls().write = [](int to, const void* bytes, size_t size) -> ssize_t {
    ssize_t put = platform::realSysCalls().write(to, bytes, size);
    char c = 1;
    (void)!::write(signalFd, &c, 1);
    for (;;) pause();
    return put;
  };
}

// A forked child exporting many lines to `path`, stopped for good once its first block has
// reached the temporary file; returns when it has (-1 when no child could be started).
pid_t startExportStoppedAtItsFirstBlock(const std::string& path, bool withInterruptHandler) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const int signalFd = ready[1];
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (withInterruptHandler) installInterruptHandler();
    stopAtTheFirstWrite(signalFd);
    EngineState state;
    state.store.workingLines = manyLines(30000);
    exportTo(state, path);
    _exit(1);
  }
  char c = 0;
  const bool stopped = child > 0 && read(ready[0], &c, 1) == 1;
  close(ready[0]);
  close(ready[1]);
  return stopped ? child : -1;
}

// Killed in the middle of writing: the target is the old file, whole.
TEST(RealFaults, AKillWhileWritingLeavesTheOldTarget) {
  TempDir dir;
  writeFile(dir.file("out.txt"), "old");
  const pid_t child = startExportStoppedAtItsFirstBlock(dir.file("out.txt"), false);
  ASSERT_GT(child, 0);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(readFile(dir.file("out.txt")), "old");
  // Only the hidden temporary file beside it may remain.
  for (const auto& name : listFolder(dir.path())) {
    EXPECT_TRUE(name == "out.txt" || name.rfind(".out.txt.", 0) == 0) << name;
  }
}

// ---- where the lines go: links, devices and pipes, long names, owners ----

bool isLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A link is written through: the link stays, its final target gets the lines (a target that
// does not exist yet is created), and no temporary file is left on either side.
TEST(RealFaults, ATargetThatIsALinkIsWrittenThrough) {
  TempDir dir;
  mkdir(dir.file("real").c_str(), 0755);
  writeFile(dir.file("real/target.txt"), "old");
  ASSERT_EQ(symlink("real/target.txt", dir.file("link.txt").c_str()), 0);
  ASSERT_EQ(symlink("link.txt", dir.file("chain.txt").c_str()), 0);
  ASSERT_EQ(symlink("real/new.txt", dir.file("dangling.txt").c_str()), 0);
  ASSERT_EQ(symlink("../real/target.txt", dir.file("real/up.txt").c_str()), 0);
  EngineState state;
  state.store.workingLines = makeLines({"a", "b"});
  for (const char* link : {"chain.txt", "dangling.txt", "real/up.txt"}) {
    EXPECT_EQ(exportTo(state, dir.file(link)), "导出完毕！") << link;
    EXPECT_TRUE(isLink(dir.file(link))) << link;
  }
  EXPECT_TRUE(isLink(dir.file("link.txt")));
  EXPECT_EQ(readFile(dir.file("real/target.txt")), "a\r\nb\r\n");
  EXPECT_EQ(readFile(dir.file("real/new.txt")), "a\r\nb\r\n");
  EXPECT_EQ(listFolder(dir.path()),
            (std::vector<std::string>{"chain.txt", "dangling.txt", "link.txt", "real"}));
  EXPECT_EQ(listFolder(dir.file("real")),
            (std::vector<std::string>{"new.txt", "target.txt", "up.txt"}));
}

// A device, a pipe or a link to one cannot be replaced: it is written directly, and its write
// errors still fail the job.
TEST(RealFaults, ATargetThatIsNoRegularFileIsWrittenDirectly) {
  TempDir dir;
  EngineState state;
  state.store.workingLines = makeLines({"a", "b"});
  EXPECT_EQ(exportTo(state, "/dev/null"), "导出完毕！");
  ASSERT_EQ(symlink("/dev/null", dir.file("null.txt").c_str()), 0);
  EXPECT_EQ(exportTo(state, dir.file("null.txt")), "导出完毕！");
  EXPECT_TRUE(isLink(dir.file("null.txt")));

  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(
      exportTo(state, dir.file("fifo")).rfind("注意：无法写入文件：" + dir.file("fifo") + "\n", 0),
      0u)
      << "a pipe nobody reads fails instead of hanging";
  int reader = open(dir.file("fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(exportTo(state, dir.file("fifo")), "导出完毕！");
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 6);
  EXPECT_EQ(std::string(got), "a\r\nb\r\n");
  close(reader);

  EXPECT_EQ(exportTo(state, "/dev/full"), "注意：无法写入文件：/dev/full\n设备上没有空间");
  EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"fifo", "null.txt"}));
}

// The temporary name fits NAME_MAX whatever the target's name: a 255-byte name (ASCII, and
// three-byte characters) is written and replaced, and so are split parts whose kept old
// files would pass it.
TEST(RealFaults, LongNamesAreWrittenAndReplaced) {
  TempDir dir;
  EngineState state;
  state.store.workingLines = makeLines({"a", "b"});
  std::string chinese;
  for (int i = 0; i < 85; ++i) chinese += "\xD6\xD0";  // 85 characters: 255 bytes of UTF-8
  const std::pair<std::string, std::string> names[] = {
      {std::string(251, 'x') + ".txt", std::string(251, 'x') + ".txt"},
      {chinese, *platform::gbkToUtf8(chinese)},
  };
  for (const auto& [gbkName, name] : names) {
    ASSERT_EQ(name.size(), 255u);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(exportTo(state, dir.path() + "/" + gbkName), "导出完毕！") << round;
    }
    EXPECT_EQ(readFile(dir.file(name)), "a\r\nb\r\n");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{name});
    unlink(dir.file(name).c_str());
  }

  for (size_t length : {244, 247, 253}) {
    state.store.lastImportedPath = std::string(length - 4, 'y') + ".txt";
    for (int round = 0; round < 2; ++round) {
      RecordingHost host;
      host.setText(kSplitPartsBox, "2");
      host.setText(kSplitFolderBox, dir.path());
      Job job(state, host);
      runJob(job, kSplitExportOperation.steps);
      EXPECT_EQ(host.lastMessage(), "导出完毕！") << length << " " << round;
    }
    EXPECT_EQ(listFolder(dir.path()).size(), 2u) << length;
    for (const auto& name : listFolder(dir.path())) unlink(dir.file(name).c_str());
  }
}

// Replacing a file keeps its owner and group: all of them as root, the group as a member of
// it who does not own the file.
TEST(RealFaults, ReplacingAFileKeepsItsOwnerAndGroup) {
  if (!runningAsRoot()) QUORVAN_SKIP("only root can make files of other users");
  TempDir dir;
  chmod(dir.path().c_str(), 0777);
  const std::string others = dir.file("others.txt");
  writeFile(others, "old");
  ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
  chmod(others.c_str(), 0640);
  EngineState state;
  state.store.workingLines = makeLines({"a"});
  EXPECT_EQ(exportTo(state, others), "导出完毕！");
  struct stat info {};
  ASSERT_EQ(stat(others.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  constexpr gid_t kTeam = 4242;
  const std::string shared = dir.file("shared.txt");
  writeFile(shared, "old");
  ASSERT_EQ(chown(shared.c_str(), 0, kTeam), 0);
  chmod(shared.c_str(), 0660);
  int result = inChild([&] {
    const gid_t groups[] = {kTeam};
    if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return kCannot;
    EngineState mine;
    mine.store.workingLines = makeLines({"b"});
    CHECK_OR_EXIT(1, exportTo(mine, shared) == "导出完毕！");
    return 0;
  });
  if (result == kCannot) QUORVAN_SKIP("cannot run as an unprivileged user here");
  ASSERT_EQ(result, 0);
  ASSERT_EQ(stat(shared.c_str(), &info), 0);
  EXPECT_EQ(readFile(shared), "b\r\n");
  EXPECT_EQ(info.st_gid, kTeam);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// ---- interrupting signals ----

int exitStatusOf(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Each signal in the middle of writing: the temporary file goes, the old file stays, the
// process ends with 128 + the signal.
TEST(RealFaults, AnInterruptWhileWritingRemovesTheTemporaryFile) {
  for (int signal : kInterrupts) {
    TempDir dir;
    writeFile(dir.file("out.txt"), "old");
    const pid_t child = startExportStoppedAtItsFirstBlock(dir.file("out.txt"), true);
    ASSERT_GT(child, 0);
    kill(child, signal);
    EXPECT_EQ(exitStatusOf(child), 128 + signal) << signal;
    EXPECT_EQ(readFile(dir.file("out.txt")), "old") << signal;
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"}) << signal;
  }
}

// A signal between two renames of a split waits until every part is in: all parts new, no
// kept old file and no temporary file left.
TEST(RealFaults, AnInterruptWhilePublishingASplitWaitsForEveryPart) {
  TempDir dir;
  for (int part = 1; part <= 3; ++part) {
    writeFile(dir.file(std::to_string(part) + "_in.txt"), "old part " + std::to_string(part));
  }
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    installInterruptHandler();
    platform::sysCalls().rename = [](const char* from, const char* to) {
      static int renames = 0;
      int result = platform::realSysCalls().rename(from, to);
      if (++renames == 2) raise(SIGTERM);
      return result;
    };
    EngineState state;
    state.store.workingLines = makeLines({"1", "2", "3"});
    state.store.lastImportedPath = "in.txt";
    RecordingHost host;
    host.setText(kSplitPartsBox, "3");
    host.setText(kSplitFolderBox, dir.path());
    Job job(state, host);
    runJob(job, kSplitExportOperation.steps);
    _exit(1);
  }
  EXPECT_EQ(exitStatusOf(child), 128 + SIGTERM);
  EXPECT_EQ(readFile(dir.file("1_in.txt")), "1\r\n");
  EXPECT_EQ(readFile(dir.file("2_in.txt")), "2\r\n");
  EXPECT_EQ(readFile(dir.file("3_in.txt")), "3\r\n");
  EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"1_in.txt", "2_in.txt", "3_in.txt"}));
}

// The program ends while an export runs on its job thread: the process ends at once with the
// program's status, the old file stays and the half-written temporary file goes.
TEST(RealFaults, EndingTheProgramDuringAnExportPublishesNothing) {
  TempDir dir;
  writeFile(dir.file("out.txt"), "old");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const int signalFd = ready[1];
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    stopAtTheFirstWrite(signalFd);
    EngineState state;
    state.store.workingLines = manyLines(30000);
    RecordingHost host;
    host.answerDialog(dir.file("out.txt"));
    if (!startJob(state, host, kExportSteps)) _exit(3);
    char c = 0;
    if (read(ready[0], &c, 1) != 1) _exit(4);
    endNowIfAJobRuns(state, 0);
    _exit(5);
  }
  close(ready[1]);
  EXPECT_EQ(exitStatusOf(child), 0);
  close(ready[0]);
  EXPECT_EQ(readFile(dir.file("out.txt")), "old");
  EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});

  // With no job running it only returns.
  EngineState idle;
  endNowIfAJobRuns(idle, 0);
}

}  // namespace
}  // namespace quorvan
