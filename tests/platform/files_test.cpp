/*
 * Tests the platform file layer. InputFile reads only regular files unless stream reading is
 * switched on. AtomicFileWriter writes to a temporary file and makes it the target only on commit.
 * The rest cover path conversion, wildcard existence checks and whether two paths name the same
 * file. System-call failures are injected by swapping entries of the shared sysCalls() table,
 * which is restored from realSysCalls() right after each attempt. Some tests fork, either for a
 * FIFO writer or for a child that drops to an unprivileged user so that permission checks apply
 * even when the suite runs as root.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/syscalls.h"
#include "tests/support/files.h"

namespace quorvan::platform {
namespace {

using quorvan::testing::listFolder;
using quorvan::testing::readFile;
using quorvan::testing::TempDir;
using quorvan::testing::writeFile;

TEST(InputFile, ReadsOnlyRegularFiles) {
  TempDir dir;
  writeFile(dir.file("a.txt"), "abc");
  InputFile file;
  ASSERT_TRUE(file.open(dir.file("a.txt")));
  EXPECT_EQ(file.size(), 3);
  char buffer[8];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 3);
  // The second read returns 0, which marks the end of the file.
  EXPECT_EQ(file.read(buffer, sizeof buffer), 0);

  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // A missing file, a folder, a FIFO, a character device and an empty path must all be refused,
  // and each refusal must leave a reason.
  const std::string refused[] = {dir.file("missing.txt"), dir.path(), dir.file("fifo"), "/dev/zero",
                                 ""};
  for (const auto& path : refused) {
    InputFile other;
    EXPECT_FALSE(other.open(path)) << path;
    EXPECT_FALSE(other.reason().empty()) << path;
  }
}

// The batch tool's setting: a FIFO is waited for and read to its end, a folder still refused.
TEST(InputFile, ReadsStreamsWhenAskedTo) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // This is a global setting; it is switched back off before any expectation runs, so later tests
  // see the default.
  readStreamsLikeStandardInput(true);
  pid_t writer = fork();
  if (writer == 0) {
    usleep(200000);  // the reader opens first and must wait, not read an empty pipe
    writeFile(dir.file("fifo"), "a\r\nb\r\n");
    _exit(0);
  }
  InputFile file;
  const bool opened = file.open(dir.file("fifo"));
  std::string read;
  char buffer[4];
  // The loop stops on 0 (end) or a negative result (error); the four-byte buffer forces several
  // reads across the writer's six bytes.
  for (int64_t got; opened && (got = file.read(buffer, sizeof buffer)) > 0;)
    read.append(buffer, size_t(got));
  waitpid(writer, nullptr, 0);
  InputFile folder;
  const bool folderOpened = folder.open(dir.path());
  readStreamsLikeStandardInput(false);
  EXPECT_TRUE(opened) << file.reason();
  // The test expects a stream to report size 0, since its length is not known when it is opened.
  EXPECT_EQ(file.size(), 0);
  EXPECT_EQ(read, "a\r\nb\r\n");
  EXPECT_FALSE(folderOpened);
}

// The target is 0640 before the write, and the replacement must keep that mode.
TEST(AtomicFileWriter, ReplacesTheTargetWholeAndKeepsItsMode) {
  TempDir dir;
  std::string target = dir.file("out.txt");
  writeFile(target, "old");
  chmod(target.c_str(), 0640);
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.open(target));
  ASSERT_TRUE(writer.writeLine("a"));
  ASSERT_TRUE(writer.writeLine(""));
  EXPECT_EQ(readFile(target), "old");  // nothing visible before the commit
  ASSERT_TRUE(writer.commit());
  // writeLine ends each line with CRLF, so the empty line adds just "\r\n".
  EXPECT_EQ(readFile(target), "a\r\n\r\n");
  struct stat info {};
  stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Only out.txt remains, so the temporary was renamed onto the target and not left beside it.
  EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFileWriter, RefusesFoldersAndMissingFolders) {
  TempDir dir;
  AtomicFileWriter writer;
  EXPECT_FALSE(writer.open(dir.path()));
  EXPECT_FALSE(writer.open(dir.file("missing/out.txt")));
  EXPECT_FALSE(writer.reason().empty());
  // Failed opens must not leave a temporary file in the folder.
  EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST(AtomicFileWriter, AbandonedWritesLeaveNoTrace) {
  TempDir dir;
  std::string target = dir.file("out.txt");
  writeFile(target, "old");
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(target));
    // The writer goes out of scope without commit, and its destructor must discard the temporary.
    writer.writeLine("new");
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

// Each system call of a write, failed in turn, must leave the old file and no temporary file.
TEST(AtomicFileWriter, AFailureAtAnyStepKeepsTheOldFile) {
  struct Step {
    const char* name;
    // arm points one entry of the table at a stub that sets errno and returns -1.
    void (*arm)(SysCalls&);
  };
  const Step steps[] = {
      {"mkstemp",
       [](SysCalls& s) {
         s.mkstemp = [](char*) {
           errno = EACCES;
           return -1;
         };
       }},
      {"write",
       [](SysCalls& s) {
         s.write = [](int, const void*, size_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       }},
      {"fchmod",
       [](SysCalls& s) {
         s.fchmod = [](int, mode_t) {
           errno = EPERM;
           return -1;
         };
       }},
      {"fdatasync",
       [](SysCalls& s) {
         s.fdatasync = [](int) {
           errno = EIO;
           return -1;
         };
       }},
      {"close",
       [](SysCalls& s) {
         // The stub really closes the descriptor, so it is not left open, and then reports EIO as
         // if the close had failed.
         s.close = [](int fd) {
           realSysCalls().close(fd);
           errno = EIO;
           return -1;
         };
       }},
      {"rename",
       [](SysCalls& s) {
         s.rename = [](const char*, const char*) {
           errno = EXDEV;
           return -1;
         };
       }},
  };
  for (const auto& step : steps) {
    TempDir dir;
    std::string target = dir.file("out.txt");
    writeFile(target, "old");
    // The stub is armed before open, so the failure hits whichever of open, writeLine or commit
    // first makes that call.
    step.arm(sysCalls());
    AtomicFileWriter writer;
    // The && chain stops at the first failure; reason() is then read from whichever call failed.
    bool ok = writer.open(target) && writer.writeLine("new") && writer.commit();
    // The stub is removed right after the attempt, before the checks and before the next step arms
    // its own.
    sysCalls() = realSysCalls();
    EXPECT_FALSE(ok) << step.name;
    EXPECT_FALSE(writer.reason().empty()) << step.name;
    EXPECT_EQ(readFile(target), "old") << step.name;
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.txt"}) << step.name;
  }
}

// Runs `action` in a child process as the unprivileged user "nobody" (root only); returns its
// exit status, or -1 when the test cannot drop privileges here.
int runAsNobody(const std::function<int()>& action) {
  // When not running as root, the action runs in this process, and its return value stands in for
  // the exit status.
  if (geteuid() != 0) return action();
  pid_t child = fork();
  if (child == 0) {
    // setgid must come before setuid, because after setuid the process can no longer change its
    // group; exit code 99 reports that dropping privileges failed.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AtomicFileWriter, HonoursAReadOnlyTargetAndFolder) {
  TempDir dir;
  // The folder is opened to everyone, so only the target's own 0444 mode can make open refuse.
  chmod(dir.path().c_str(), 0777);
  std::string target = dir.file("locked.txt");
  writeFile(target, "old");
  chmod(target.c_str(), 0444);
  int status = runAsNobody([&] {
    AtomicFileWriter writer;
    return writer.open(target) ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(target), "old");

  std::string closed = dir.file("closed");
  // With 0555 the unprivileged child cannot create a temporary file in this folder.
  mkdir(closed.c_str(), 0555);
  status = runAsNobody([&] {
    AtomicFileWriter writer;
    return writer.open(closed + "/out.txt") ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(Paths, ConvertAtTheBoundary) {
  // nativePath converts GBK to UTF-8; the bytes D6 D0 are 中.
  EXPECT_EQ(nativePath("\xD6\xD0.txt"), "中.txt");
  // A lone GBK lead byte cannot be converted, so both nativePath and open refuse it.
  EXPECT_EQ(nativePath("a\x81"), std::nullopt);
  AtomicFileWriter writer;
  EXPECT_FALSE(writer.open("/tmp/a\x81"));
  // joinPath adds a slash only when the first part does not already end in one.
  EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(joinPath("/a", "b"), "/a/b");
}

TEST(FileExists, KnowsFilesFoldersAndPatterns) {
  TempDir dir;
  writeFile(dir.file("x1.txt"), "");
  EXPECT_TRUE(fileExists(dir.file("x1.txt")));
  EXPECT_TRUE(fileExists(dir.path()));
  // A pattern counts as existing when any entry of its folder matches it.
  EXPECT_TRUE(fileExists(dir.file("x*.txt")));
  EXPECT_FALSE(fileExists(dir.file("y*.txt")));
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(programDirectory().empty());

  // Only "*" and "?" are wildcards; a name that exists as typed is that file.
  writeFile(dir.file("b[1].txt"), "");
  writeFile(dir.file("c\\d.txt"), "");
  EXPECT_TRUE(fileExists(dir.file("b[1].txt")));
  EXPECT_TRUE(fileExists(dir.file("b[1]*")));
  EXPECT_TRUE(fileExists(dir.file("c\\?.txt")));
  // Brackets are literal, so "x[1]*" does not match "x1.txt".
  EXPECT_FALSE(fileExists(dir.file("x[1]*")));  // no bracket expression: "x1.txt" is no match
  writeFile(dir.file("q*.txt"), "");
  // A name that exists exactly as typed counts, even though it contains "*".
  EXPECT_TRUE(fileExists(dir.file("q*.txt")));
}

TEST(SameFileTarget, ComparesFilesNotSpellings) {
  TempDir dir;
  writeFile(dir.file("a.txt"), "a");
  writeFile(dir.file("b.txt"), "a");
  mkdir(dir.file("sub").c_str(), 0755);
  symlink("a.txt", dir.file("link.txt").c_str());
  symlink("../new.txt", dir.file("sub/dangling.txt").c_str());
  link(dir.file("a.txt").c_str(), dir.file("hard.txt").c_str());
  // The pairs use relative paths, so the working directory is saved and restored; getcwd(nullptr,
  // 0) allocates its result, hence the free.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // new.txt does not exist, yet the dangling link and the dot-dot spelling must still compare
  // equal to it, so the comparison works on resolved targets, not on existing files.
  const std::pair<std::string, std::string> same[] = {
      {"a.txt", "./a.txt"},
      {"a.txt", dir.file("a.txt")},
      {"a.txt", "link.txt"},
      {"hard.txt", "sub/../a.txt"},
      {"new.txt", "./sub/../new.txt"},
      {"new.txt", "sub/dangling.txt"},
  };
  for (const auto& [a, b] : same) EXPECT_TRUE(sameFileTarget(a, b)) << a << " " << b;
  const std::pair<std::string, std::string> different[] = {
      {"a.txt", "b.txt"},           {"new.txt", "sub/new.txt"},
      {"a.txt", "new.txt"},         {"/dev/null", "/dev/null"},  // written directly, twice
      {"gone/x.txt", "gone/x.txt"},
  };
  // A path under a missing folder is not taken as the same file even when spelled identically.
  for (const auto& [a, b] : different) EXPECT_FALSE(sameFileTarget(a, b)) << a << " " << b;
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
}

}  // namespace
}  // namespace quorvan::platform
