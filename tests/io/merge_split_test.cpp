/*
 * Tests the merge job and the split-export job by running each one's step list through runJob
 * against an EngineState and a RecordingHost. The tests then check the store's lines, the host's
 * recorded calls and messages, and the files on disk. Merge tests put paths joined by "|" into a
 * text box and expect each file's lines appended in order, with unreadable files named in the
 * message. Split tests set a part count and a folder, then read back part files named
 * "<number>_<last imported file name>". SysCallFailure swaps one entry of platform::sysCalls() for
 * a lambda that fails its nth call, and restores the real table when destroyed.
 */
#include "io/merge_split.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/job_runner.h"
#include "platform/syscalls.h"
#include "tests/support/files.h"
#include "tests/support/frame_trace.h"
#include "tests/support/recording_host.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::listFolder;
using testing::makeLines;
using testing::readFile;
using testing::RecordingHost;
using testing::TempDir;
using testing::writeFile;

// References to the host calls the job frame records; tests splice them into expected call lists
// around the step's own calls.
const std::vector<std::string>& kFrameOpen = testing::kJobFrameOpens;
const std::vector<std::string>& kFrameEnable = testing::kJobFrameEnables;

// Flattens the groups in order, e.g. {{"a"}, {"b", "c"}} gives {"a", "b", "c"}; an empty group
// adds nothing.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Both ends are inclusive: ("w", 1, 3) gives w1, w2, w3, and from greater than to gives an empty
// list.
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// Lines merged into no lines bring their file's encoding; the removed lines of the step before
// follow them, so that both files a run writes are in one encoding. Removed lines with no form
// there keep the encoding, and the merged lines join it.
TEST(MergeIntoNoLines, RemovedLinesAndMergedLinesEndInOneEncoding) {
  TempDir dir;
  // The merged file starts with a UTF-8 byte order mark and ends its two lines with CR LF.
  writeFile(dir.file("w.txt"), "\xEF\xBB\xBF王五,3\r\n€,4\r\n");
  struct Case {
    std::string removed;
    Encoding encoding;
    std::vector<std::string> lines;
    std::string removedAfter;
  };
  // Each case gives the removed line before the run, the encoding the store should end in, the
  // expected working lines and the removed line expected afterwards.
  const Case cases[] = {
      {gbk("张三,1"), Encoding::Utf8, {"王五,3", "€,4"}, "张三,1"},
      // 0x81 0x20 is no GBK character: it has no UTF-8 form.
      {"\x81\x20,1", Encoding::Gbk, {gbk("王五,3"), "\x80,4"}, "\x81\x20,1"},
  };
  for (const Case& c : cases) {
    EngineState state;
    state.store.removedLines = makeLines({c.removed});
    RecordingHost host;
    host.setGbkText(kMergeFilesBox, Text(dir.file("w.txt")));
    Job job(state, host);
    EXPECT_TRUE(runJob(job, kMergeFilesOperation.steps).ran());
    EXPECT_EQ(state.store.encoding, c.encoding);
    // A byte order mark is expected exactly when the store ends in UTF-8.
    EXPECT_EQ(state.store.byteOrderMark, c.encoding == Encoding::Utf8);
    EXPECT_EQ(linesOf(state.store.workingLines), c.lines);
    EXPECT_EQ(linesOf(state.store.removedLines), std::vector<std::string>{c.removedAfter});
  }
}

// Backslash, slash and a leading drive colon split the path; any other colon is part of the name,
// and a trailing separator leaves an empty name.
TEST(FileNameOf, TakesThePartAfterTheLastSeparator) {
  struct Case {
    std::string path;
    std::string name;
  };
  for (const Case& c : {
           Case{"C:\\data\\list.txt", "list.txt"},
           Case{"/home/user/list.txt", "list.txt"},
           Case{"D:list.txt", "list.txt"},
           Case{"mixed/dir\\x:y.txt", "x:y.txt"},
           // Only a drive's colon separates: a letter and ":" at the very start.
           Case{"log 12:30.txt", "log 12:30.txt"},
           Case{"/var/log 12:30.txt", "log 12:30.txt"},
           Case{"z:12:30.txt", "12:30.txt"},
           Case{"1:a.txt", "1:a.txt"},
           Case{"ab:c.txt", "ab:c.txt"},
           Case{"list.txt", "list.txt"},
           Case{"folder/", ""},
           Case{"", ""},
           // 81 5C is one character: its second byte is no backslash.
           Case{"C:\\d\\\x81\x5C"
                "a.txt",
                "\x81\x5C"
                "a.txt"},
       }) {
    // Streaming the path names the failing case in the report.
    EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
  }
}

// ---- merge ----

class MergeFilesTest : public ::testing::Test {
 protected:
  // Each call builds a new Job on the same state and host, so a second run sees what the first one
  // left.
  void run() {
    Job job(state, host);
    runJob(job, kMergeFilesOperation.steps);
  }

  TempDir dir;
  EngineState state;
  RecordingHost host;
};

TEST_F(MergeFilesTest, AppendsEachFilesLinesAfterTheLinesInOrder) {
  // The empty line in the middle is expected to be dropped: a.txt adds three lines, not four.
  writeFile(dir.file("a.txt"), "a1\r\n\r\na2\r\na3\r\n");
  writeFile(dir.file("b.txt"), "b1\nb2");  // LF ends and no final line end: read to the end
  // Ten lines already present, so five merged lines make the count 15 in the message and in
  // setItemCount.
  state.store.workingLines = makeLines(numbered("w", 1, 10));
  state.store.removedLines = makeLines({"removed"});
  state.store.lastImportedPath = "/in/list.txt";
  host.setGbkText("编辑框11", dir.file("a.txt") + "|" + dir.file("b.txt"));
  run();

  EXPECT_EQ(linesOf(state.store.workingLines),
            concat({numbered("w", 1, 10), {"a1", "a2", "a3", "b1", "b2"}}));
  EXPECT_EQ(host.calls(),
            concat({{"clearItems"},
                    kFrameOpen,
                    {"setProgressBar 0", "setProgressBar 0"},
                    {"setControlText 编辑框11 ", "setProgressBar 100", "setItemCount 15"},
                    kFrameEnable,
                    {"showMessage info 导入完毕，现在总数：15 行！"}}));
  // Merging leaves the removed lines and the last imported path as they were.
  EXPECT_EQ(linesOf(state.store.removedLines), std::vector<std::string>{"removed"});
  EXPECT_EQ(state.store.lastImportedPath, "/in/list.txt");

  // The box is empty now: a second run merges nothing and reports the same count.
  host.clearCalls();
  // The first run emptied the box through setControlText, so this run finds no paths.
  run();
  EXPECT_EQ(state.store.workingLines.count(), 15);
  EXPECT_EQ(host.lastMessage(), "导入完毕，现在总数：15 行！");
}

TEST_F(MergeFilesTest, NamesTheFilesThatCouldNotBeRead) {
  writeFile(dir.file("a.txt"), "a1\r\na2\r\n");
  // The explicit length keeps the zero bytes that a C string would stop at.
  writeFile(dir.file("utf16.txt"), std::string("\xFF\xFE"
                                               "a\0\r\0\n\0",
                                               8));
  // A folder named like a text file cannot be read as one.
  std::filesystem::create_directory(dir.file("folder.txt"));
  const std::string missing = dir.file("missing.txt");
  // Order: missing, a, folder, utf16, a; the message lists the failures in that order, one per
  // line.
  host.setGbkText("编辑框11", missing + "|" + dir.file("a.txt") + "|" + dir.file("folder.txt") +
                                  "|" + dir.file("utf16.txt") + "|" + dir.file("a.txt"));
  run();

  // A file listed twice is merged twice; the unreadable ones add nothing.
  EXPECT_EQ(linesOf(state.store.workingLines), (std::vector<std::string>{"a1", "a2", "a1", "a2"}));
  EXPECT_EQ(host.messages(),
            std::vector<std::string>{"导入完毕，现在总数：4 行！\n以下文件无法读取：\n" + missing +
                                     "\n" + dir.file("folder.txt") + "\n" + dir.file("utf16.txt")});
  // The box is emptied after the run even when some files failed.
  EXPECT_EQ(host.text("编辑框11"), "");
}

TEST_F(MergeFilesTest, SaysWhereAFileStoppedEarly) {
  // The explicit length keeps all 11 bytes: "c1\r\nc2\r\n" fills bytes 1 to 8, so the SUB byte is
  // byte 9, matching the message, and "c3" after it is not read.
  writeFile(dir.file("c.txt"), std::string("c1\r\nc2\r\n\x1A"
                                           "c3\r\n",
                                           11));
  host.setGbkText("编辑框11", dir.file("c.txt"));
  run();
  EXPECT_EQ(linesOf(state.store.workingLines), (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(host.lastMessage(), "导入完毕，现在总数：2 行！\n注意：文件 " + dir.file("c.txt") +
                                    " 在第 9 字节处有结束符（NUL 或 SUB），其后的数据没有读取！");
}

// With no paths the frame still runs and reports the unchanged count of 1.
TEST_F(MergeFilesTest, EmptyBoxOnlyRunsTheFrame) {
  state.store.workingLines = makeLines({"x"});
  run();
  EXPECT_EQ(linesOf(state.store.workingLines), std::vector<std::string>{"x"});
  EXPECT_EQ(host.lastMessage(), "导入完毕，现在总数：1 行！");
  EXPECT_EQ(host.calls("setItemCount"), std::vector<std::string>{"setItemCount 1"});
}

// ---- split ----

class SplitExportTest : public ::testing::Test {
 protected:
  // lines[4] is the fifth line, so L5 becomes an empty line.
  SplitExportTest() {
    // Ten lines, one of them empty: an empty line is written as CR LF alone.
    std::vector<std::string> lines = numbered("L", 1, 10);
    lines[4] = "";
    state.store.workingLines = makeLines(lines);
    state.store.lastImportedPath = "C:\\in\\list.txt";
    // 编辑框36 holds the target folder; the part count goes into 编辑框34 on each run.
    host.setGbkText("编辑框36", dir.path());
  }

  void run(const char* parts) {
    host.setText("编辑框34", parts);
    Job job(state, host);
    runJob(job, kSplitExportOperation.steps);
  }

  // Part files are named "<number>_" plus the file name taken from the last imported path,
  // "list.txt" here.
  std::string part(int number, const std::string& name = "list.txt") {
    return readFile(dir.file(std::to_string(number) + "_" + name));
  }

  TempDir dir;
  EngineState state;
  RecordingHost host;
};

// Ten lines into three parts: each gets 10 / 3 = 3 lines and the last also takes the remainder, so
// the sizes are 3, 3 and 4.
TEST_F(SplitExportTest, WritesNearlyEqualPartsInOrder) {
  run("3");
  EXPECT_EQ(listFolder(dir.path()),
            (std::vector<std::string>{"1_list.txt", "2_list.txt", "3_list.txt"}));
  EXPECT_EQ(part(1), "L1\r\nL2\r\nL3\r\n");
  EXPECT_EQ(part(2), "L4\r\n\r\nL6\r\n");
  EXPECT_EQ(part(3), "L7\r\nL8\r\nL9\r\nL10\r\n");
  // The job only reads the lines: the list view keeps its rows.
  EXPECT_EQ(
      host.calls(),
      concat({kFrameOpen, {"setProgressBar 100"}, kFrameEnable, {"showMessage info 导出完毕！"}}));
  EXPECT_EQ(state.store.workingLines.count(), 10);
  // The progress ends at 100 even though the list view is not touched.
  EXPECT_EQ(state.store.progress(), 100);
}

TEST_F(SplitExportTest, TenLinesIntoTenPartsAndTooFewLinesForEleven) {
  run("10");
  // Ten parts of one line each; part 5 holds the empty line, written as CR LF alone.
  EXPECT_EQ(listFolder(dir.path()).size(), 10u);
  EXPECT_EQ(part(1), "L1\r\n");
  EXPECT_EQ(part(5), "\r\n");
  EXPECT_EQ(part(10), "L10\r\n");

  // A fresh folder, so an empty listing proves the refused run wrote nothing.
  TempDir other;
  host.setGbkText("编辑框36", other.path());
  host.clearCalls();
  run("11");
  // Eleven parts need more than the ten lines, so only the error message is shown, with no frame
  // calls around it.
  EXPECT_EQ(host.calls(), std::vector<std::string>{"showMessage error 欲分割的数据不足！"});
  EXPECT_TRUE(listFolder(other.path()).empty());
}

TEST_F(SplitExportTest, NoCountOrNoFolderEndsSilently) {
  // An empty, zero, negative or non-numeric count ends the job before the frame opens: no calls at
  // all.
  for (const char* parts : {"", "0", "-3", "abc"}) {
    run(parts);
    EXPECT_TRUE(host.calls().empty()) << parts;
  }
  // An empty folder box ends the same way.
  host.setGbkText("编辑框36", "");
  run("2");
  EXPECT_TRUE(host.calls().empty());
}

// A folder that was removed after it was chosen is an error naming the first part.
TEST_F(SplitExportTest, AFolderThatIsGoneIsReported) {
  // The path under dir was never created; the message must begin with the first part's path and a
  // line end, and the reason follows.
  host.setGbkText("编辑框36", dir.file("gone"));
  run("2");
  EXPECT_EQ(
      host.lastMessage().rfind("注意：无法写入文件：" + dir.file("gone") + "/1_list.txt\n", 0), 0u)
      << host.lastMessage();
  // The missing folder is not created on the way.
  EXPECT_TRUE(listFolder(dir.path()).empty());
}

TEST_F(SplitExportTest, NamesFollowTheLastImportAndReplaceExistingFiles) {
  // The 1000-byte old file must be replaced whole, leaving no old bytes after the new, shorter
  // content.
  writeFile(dir.file("1_list.txt"), std::string(1000, 'o'));
  writeFile(dir.file("2_list.txt"), "old\r\n");
  run("2");
  EXPECT_EQ(part(1), "L1\r\nL2\r\nL3\r\nL4\r\n\r\n");
  EXPECT_EQ(part(2), "L6\r\nL7\r\nL8\r\nL9\r\nL10\r\n");

  TempDir other;
  state.store.lastImportedPath.clear();  // before any import: number and "_" alone
  host.setGbkText("编辑框36", other.path());
  run("2");
  EXPECT_EQ(listFolder(other.path()), (std::vector<std::string>{"1_", "2_"}));
}

// One part is open at a time, so the number of parts is not bounded by the open-file limit.
TEST_F(SplitExportTest, ManyPartsNeedOnlyOneOpenFile) {
  // 64 lines into 64 parts gives one line per part.
  std::vector<std::string> lines = numbered("n", 1, 64);
  state.store.workingLines = makeLines(lines);
  // Counts the descriptors open now; the limit below allows only six more, far fewer than the 64
  // parts.
  const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                  std::filesystem::directory_iterator());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = rlim_t(open + 6);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  run("64");
  // The limit is restored before any ASSERT can return early, so later tests get the normal limit.
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(host.lastMessage(), "导出完毕！");
  ASSERT_EQ(listFolder(dir.path()).size(), 64u);
  EXPECT_EQ(part(64), "n64\r\n");
}

// A plain file given as the folder: one error, and the file keeps its content.
TEST_F(SplitExportTest, AFolderThatIsAFileIsReported) {
  writeFile(dir.file("plain"), "x");
  host.setGbkText("编辑框36", dir.file("plain"));
  run("2");
  EXPECT_EQ(
      host.lastMessage().rfind("注意：无法写入文件：" + dir.file("plain") + "/1_list.txt\n", 0), 0u)
      << host.lastMessage();
  EXPECT_EQ(host.calls("showMessage error").size(), 1u);
  EXPECT_EQ(readFile(dir.file("plain")), "x");
}

// Makes the nth call of one system call fail with the given error.
enum class Failing { Mkstemp, Write, Sync, Rename };
// The replacement lambdas capture nothing, so the failure plan lives in these globals; a second
// SysCallFailure would overwrite them.
Failing failing;
int failAt = 0;
int callsSeen = 0;
int failError = 0;

// Counts each call of the replaced function and is true only on call failAt: with failAt 2, call 1
// goes through, call 2 fails, and call 3 onward go through again.
bool failsNow() { return ++callsSeen == failAt; }

class SysCallFailure {
 public:
  // Resets the count, records the plan and replaces only the chosen entry, leaving the other calls
  // real.
  SysCallFailure(Failing which, int nth, int error) {
    failing = which;
    failAt = nth;
    callsSeen = 0;
    failError = error;
    auto& calls = platform::sysCalls();
    switch (which) {
      case Failing::Mkstemp:
        calls.mkstemp = [](char* pattern) {
          // The comma expression sets errno and then returns -1, the way the real call reports
          // failure.
          if (failsNow()) return errno = failError, -1;
          return platform::realSysCalls().mkstemp(pattern);
        };
        break;
      case Failing::Write:
        calls.write = [](int fd, const void* buffer, size_t size) -> ssize_t {
          if (failsNow()) return errno = failError, -1;
          return platform::realSysCalls().write(fd, buffer, size);
        };
        break;
      case Failing::Sync:
        calls.fdatasync = [](int fd) {
          if (failsNow()) return errno = failError, -1;
          return platform::realSysCalls().fdatasync(fd);
        };
        break;
      case Failing::Rename:
        calls.rename = [](const char* from, const char* to) {
          if (failsNow()) return errno = failError, -1;
          return platform::realSysCalls().rename(from, to);
        };
        break;
    }
  }
  // Restores the whole table, not only the replaced entry.
  ~SysCallFailure() { platform::sysCalls() = platform::realSysCalls(); }
};

TEST_F(SplitExportTest, AFailingPartLeavesEveryExistingFileAsItWas) {
  struct Case {
    const char* name;
    Failing which;
    int nth;
    int error;
    int failingPart;
  };
  // The system's reasons, in Chinese (platform/reasons.h).
  const std::map<int, std::string> reasons = {
      {EACCES, "权限不够"}, {ENOSPC, "设备上没有空间"}, {EIO, "输入/输出错误"}};
  // Each case names the call, which call of it fails, the errno set and the part the message must
  // name; a failing first rename still names part 1.
  for (const Case& c : {Case{"cannot create part 2", Failing::Mkstemp, 2, EACCES, 2},
                        Case{"disk full in part 3", Failing::Write, 3, ENOSPC, 3},
                        Case{"sync of part 1 fails", Failing::Sync, 1, EIO, 1},
                        Case{"first rename fails", Failing::Rename, 1, EACCES, 1}}) {
    SCOPED_TRACE(c.name);
    TempDir out;
    for (int i = 1; i <= 3; ++i)
      writeFile(out.file(std::to_string(i) + "_list.txt"), "old " + std::to_string(i));
    host.setGbkText("编辑框36", out.path());
    host.clearCalls();
    {
      // The inner scope ends the guard, so the real calls are back before the checks read the
      // folder.
      SysCallFailure failure(c.which, c.nth, c.error);
      run("3");
    }
    const std::string path = out.path() + "/" + std::to_string(c.failingPart) + "_list.txt";
    // The message is the failing part's path, a line end, then the Chinese reason for the errno.
    EXPECT_EQ(host.messages(),
              std::vector<std::string>{"注意：无法写入文件：" + path + "\n" + reasons.at(c.error)});
    EXPECT_EQ(host.calls("showMessage error").size(), 1u);
    // The message is the last call, so the controls were enabled before it was shown.
    EXPECT_EQ(host.calls().back().rfind("showMessage", 0), 0u);  // controls enabled before it
    // No temporary file is left and no old file was touched.
    EXPECT_EQ(listFolder(out.path()),
              (std::vector<std::string>{"1_list.txt", "2_list.txt", "3_list.txt"}));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(readFile(out.file(std::to_string(i) + "_list.txt")), "old " + std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace quorvan
