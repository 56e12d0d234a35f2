/*
 * Runs the import, export and removed-lines jobs through runJob against a RecordingHost, which
 * answers file dialogs with queued paths in order and records every call and message. Each test
 * checks what the job leaves in state.store, the exact messages, and the files on disk in a
 * TempDir. Failures come from real file-system cases or from a replaced platform::sysCalls().read.
 * The checks require that a failed job keeps the old lines, the remembered path and the old files.
 */
#include "io/import_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/job_runner.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/syscalls.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tests/support/skip.h"

namespace quorvan {
namespace {

using namespace std::string_literals;
using testing::linesOf;
using testing::makeLines;
using testing::readFile;
using testing::RecordingHost;
using testing::TempDir;
using testing::writeFile;
using Lines = std::vector<std::string>;

struct ImportRun {
  Lines lines;
  std::string message;
};

// Imports the bytes through the full job, with the dialog answered by the written file, and
// returns the resulting lines and the last message.
ImportRun importBytes(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("in.txt"), bytes);
  EngineState state;
  RecordingHost host;
  host.answerDialog(dir.file("in.txt"));
  Job job(state, host, FrameKind::File);
  runJob(job, kImportSteps);
  return {linesOf(state.store.workingLines), host.lastMessage()};
}

TEST(ImportLines, ReadsTheSameLinesWhateverTheLineEnds) {
  // Empty lines are dropped in every case while a line of spaces is kept; a file of nothing but
  // line ends yields no lines, as does an empty file.
  const std::pair<std::string, Lines> cases[] = {
      {"a\r\n\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"a\n\nb\nc\n", {"a", "b", "c"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"  \r\n", {"  "}},
      {"", {}},
      {"\r\n\r\n", {}},
  };
  for (const auto& [bytes, lines] : cases) {
    ImportRun run = importBytes(bytes);
    EXPECT_EQ(run.lines, lines);
    // The count in the message is the number of lines kept, not of lines in the file.
    EXPECT_EQ(run.message, "导入完毕，总数：" + std::to_string(lines.size()) + " 行！");
  }
}

TEST(ImportLines, SaysWhenANulOrSubByteEndedTheData) {
  // The NUL is byte 5 counting from 1 (a, CR, LF, b, NUL), which is the number the message gives;
  // the c after it is never read.
  ImportRun run = importBytes("a\r\nb\0c\r\n"s);
  EXPECT_EQ(run.lines, (Lines{"a", "b"}));
  EXPECT_EQ(run.message,
            "导入完毕，总数：2 行！\n注意：文件在第 5 字节处有结束符（NUL 或 "
            "SUB），其后的数据没有读取！");
  // A SUB that is the very last byte (the end-of-file mark of DOS text files) leaves nothing out.
  for (const std::string& bytes : {"a\r\nb\x1A"s, "a\r\nb\r\n\x1A"s}) {
    run = importBytes(bytes);
    EXPECT_EQ(run.lines, (Lines{"a", "b"}));
    EXPECT_EQ(run.message, "导入完毕，总数：2 行！");
  }
  // Only a SUB that is the last byte counts as an end mark; here the first of two SUBs is again
  // byte 5 and is reported.
  run = importBytes("a\r\nb\x1A\x1A"s);
  EXPECT_EQ(run.message,
            "导入完毕，总数：2 行！\n注意：文件在第 5 字节处有结束符（NUL 或 "
            "SUB），其后的数据没有读取！");
}

TEST(ImportLines, FollowsTheFileFrameAndRemembersThePath) {
  TempDir dir;
  writeFile(dir.file("in.txt"), "x\r\ny\r\n");
  EngineState state;
  RecordingHost host;
  host.answerDialog(dir.file("in.txt"));
  Job job(state, host, FrameKind::File);
  runJob(job, kImportSteps);
  // The order is checked as a whole: the list is cleared and the three buttons disabled before
  // reading, the item count is set once, and the buttons come back before the message.
  EXPECT_EQ(host.calls(), (Lines{"chooseFile open", "clearItems", "setEnabled 按钮1 0",
                                 "setEnabled 按钮2 0", "setEnabled 按钮3 0", "setProgressBar 0",
                                 "setItemCount 2", "setEnabled 按钮1 1", "setEnabled 按钮2 1",
                                 "setEnabled 按钮3 1", "showMessage info 导入完毕，总数：2 行！"}));
  EXPECT_EQ(state.store.lastImportedPath, dir.file("in.txt"));
  EXPECT_EQ(state.store.progress(), 100);
  ASSERT_EQ(host.dialogRequests().size(), 1u);
  // The filter is held as GBK, so it is converted before being compared with UTF-8 text.
  EXPECT_EQ(platform::gbkToUtf8(*host.dialogRequests()[0].filter), "文本文件 .txt|*.txt");
}

TEST(ImportLines, ASecondImportReplacesTheFirst) {
  TempDir dir;
  writeFile(dir.file("a.txt"), "1\r\n2\r\n");
  writeFile(dir.file("b.txt"), "3\r\n");
  EngineState state;
  RecordingHost host;
  host.answerDialog(dir.file("a.txt"));
  // The two answers are consumed in order, one per job, and the second import replaces the first
  // lines instead of adding to them.
  host.answerDialog(dir.file("b.txt"));
  Job first(state, host, FrameKind::File);
  runJob(first, kImportSteps);
  Job second(state, host, FrameKind::File);
  runJob(second, kImportSteps);
  EXPECT_EQ(linesOf(state.store.workingLines), Lines{"3"});
}

TEST(ImportLines, AFileThatCannotBeReadChangesNothing) {
  TempDir dir;
  mkfifo(dir.file("fifo").c_str(), 0600);
  writeFile(dir.file("utf16.txt"),
            "\xFF\xFE"
            "a\0"s);
  // A missing file, a folder, a FIFO and a file with a UTF-16 mark must each fail without touching
  // the store.
  const std::string paths[] = {dir.file("missing.txt"), dir.path(), dir.file("fifo"),
                               dir.file("utf16.txt")};
  for (const auto& path : paths) {
    EngineState state;
    state.store.workingLines = makeLines({"keep"});
    state.store.lastImportedPath = "before.txt";
    RecordingHost host;
    host.answerDialog(path);
    Job job(state, host, FrameKind::File);
    runJob(job, kImportSteps);
    EXPECT_EQ(linesOf(state.store.workingLines), Lines{"keep"}) << path;
    EXPECT_EQ(state.store.lastImportedPath, "before.txt");
    EXPECT_EQ(host.calls("showMessage error 注意：无法读取文件：" + path).size(), 1u)
        << host.lastMessage();
    // The list is still redisplayed once, showing the one kept line.
    EXPECT_EQ(host.calls("setItemCount"), Lines{"setItemCount 1"});
    // The failed open of the missing path must not create it.
    EXPECT_FALSE(platform::fileExists(dir.file("missing.txt")));  // never created
  }
}

TEST(ImportLines, AReadErrorInTheMiddleKeepsTheOldLines) {
  TempDir dir;
  // Twenty MiB plus CRLF take several reads, so the second read fails with part of the file
  // already read.
  writeFile(dir.file("in.txt"), std::string(20 << 20, 'a') + "\r\n");  // several blocks
  EngineState state;
  state.store.workingLines = makeLines({"keep"});
  RecordingHost host;
  host.answerDialog(dir.file("in.txt"));
  static int reads;
  reads = 0;
  // The lambda captures nothing so that it fits the call table, hence the static counter.
  platform::sysCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
    if (++reads == 2) {
      errno = EIO;
      return -1;
    }
    return platform::realSysCalls().read(fd, buffer, size);
  };
  Job job(state, host, FrameKind::File);
  runJob(job, kImportSteps);
  platform::sysCalls() = platform::realSysCalls();
  // Lines read before the failure are not kept: the store still holds only the old line.
  EXPECT_EQ(linesOf(state.store.workingLines), Lines{"keep"});
  EXPECT_EQ(host.calls("showMessage error 注意：无法读取文件：").size(), 1u);
}

TEST(ImportLines, ACancelledDialogDoesNothing) {
  EngineState state;
  state.store.workingLines = makeLines({"keep"});
  RecordingHost host;
  Job job(state, host, FrameKind::File);
  runJob(job, kImportSteps);
  // With no answer queued the dialog comes back empty, and nothing follows the dialog call.
  EXPECT_EQ(host.calls(), Lines{"chooseFile open"});
  EXPECT_EQ(state.store.workingLines.count(), 1);
}

TEST(ExportLines, WritesEveryLineWithCrLfAndReplacesTheFile) {
  TempDir dir;
  // The old file is longer than the new content, so any leftover tail would show in the
  // comparison.
  writeFile(dir.file("out.txt"), "old content that is longer\r\n");
  EngineState state;
  state.store.workingLines = makeLines({"a", "", "\xD6\xD0"});
  RecordingHost host;
  host.answerDialog(dir.file("out.txt"));
  Job job(state, host, FrameKind::File);
  runJob(job, kExportSteps);
  EXPECT_EQ(readFile(dir.file("out.txt")), "a\r\n\r\n\xD6\xD0\r\n");
  EXPECT_EQ(host.lastMessage(), "导出完毕！");
  ASSERT_EQ(host.dialogRequests().size(), 1u);
  // Export asks for a save dialog with default extension txt and no filter, unlike import.
  EXPECT_TRUE(host.dialogRequests()[0].save);
  EXPECT_EQ(host.dialogRequests()[0].defaultExtension, "txt");
  EXPECT_FALSE(host.dialogRequests()[0].filter.has_value());
  EXPECT_EQ(state.store.workingLines.count(), 3);
  // Export leaves the list on screen and the stored lines as they were.
  EXPECT_TRUE(host.calls("clearItems").empty());
}

// No fixed buffer anywhere: a line of 100 MB comes in and goes out whole.
TEST(ImportLines, AVeryLongLineIsReadAndWrittenWhole) {
  TempDir dir;
  // 100 MiB; at(2) below is the middle of the three lines, so indices given to at start from 1.
  const std::string line(100 << 20, 'a');
  writeFile(dir.file("in.txt"), "x\r\n" + line + "\r\ny");
  EngineState state;
  RecordingHost host;
  host.answerDialog(dir.file("in.txt"));
  host.answerDialog(dir.file("out.txt"));
  Job in(state, host, FrameKind::File);
  runJob(in, kImportSteps);
  ASSERT_EQ(state.store.workingLines.count(), 3);
  EXPECT_EQ(state.store.workingLines.at(2).size(), line.size());
  Job out(state, host, FrameKind::File);
  runJob(out, kExportSteps);
  EXPECT_EQ(readFile(dir.file("out.txt")), "x\r\n" + line + "\r\ny\r\n");
}

// The lines are in memory, so writing over the file they came from is safe.
TEST(ExportLines, OverTheImportedFileIsSafe) {
  TempDir dir;
  writeFile(dir.file("in.txt"), "b\na\r\nc");
  EngineState state;
  RecordingHost host;
  host.answerDialog(dir.file("in.txt"));
  host.answerDialog(dir.file("in.txt"));
  Job in(state, host, FrameKind::File);
  runJob(in, kImportSteps);
  Job out(state, host, FrameKind::File);
  runJob(out, kExportSteps);
  EXPECT_EQ(host.lastMessage(), "导出完毕！");
  EXPECT_EQ(readFile(dir.file("in.txt")), "b\r\na\r\nc\r\n");
  // No temporary file remains beside the rewritten one.
  EXPECT_EQ(testing::listFolder(dir.path()), Lines{"in.txt"});
}

TEST(ExportLines, WithNoLinesShowsNothingAtAll) {
  EngineState state;
  RecordingHost host;
  Job job(state, host, FrameKind::File);
  runJob(job, kExportSteps);
  // With nothing to export, not even the dialog is opened.
  EXPECT_TRUE(host.calls().empty());
}

TEST(ExportLines, AFailedWriteSaysSoAndKeepsTheOldFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder.txt"));
  EngineState state;
  state.store.workingLines = makeLines({"a"});
  // One target's folder does not exist and the other is itself a folder; each must produce exactly
  // one error message naming it.
  const std::string targets[] = {dir.file("missing/out.txt"), dir.file("folder.txt")};
  for (const auto& target : targets) {
    RecordingHost host;
    host.answerDialog(target);
    Job job(state, host, FrameKind::File);
    runJob(job, kExportSteps);
    EXPECT_EQ(host.calls("showMessage error 注意：无法写入文件：" + target).size(), 1u)
        << host.lastMessage();
  }
  // Neither failure leaves a file behind.
  EXPECT_EQ(testing::listFolder(dir.path()), Lines{"folder.txt"});
}

TEST(WriteRemovedLines, WritesATimeNamedFileBesideTheProgram) {
  // The file goes beside the program, so the test can only run where that folder can be written.
  if (access(platform::gbkToUtf8(platform::programDirectory())->c_str(), W_OK) != 0)
    QUORVAN_SKIP("the program's folder is not writable here");
  TempDir dir;
  EngineState state;
  state.store.removedLines = makeLines({"r1", "r2"});
  RecordingHost host;
  // Only a program folder that cannot take the file sends it there.
  host.setUserDataFolder(dir.file("data"));
  Job job(state, host, FrameKind::File);
  runJob(job, kWriteRemovedLinesSteps);
  const std::string prefix = "文件已经写出到程序目录下的 ";
  std::string message = host.lastMessage();
  ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
  const size_t end = message.find('\n');
  ASSERT_NE(end, std::string::npos) << message;
  std::string name = message.substr(prefix.size(), end - prefix.size());
  // The name, built from the time, must contain this character.
  EXPECT_NE(name.find("年"), std::string::npos);
  // The Chinese name appears on disk as readable UTF-8.
  const std::string folder = *platform::gbkToUtf8(platform::programDirectory());
  std::string path = folder + "/" + name;
  // The second line names the whole path, and the folder is offered to be opened.
  EXPECT_EQ(message.substr(end + 1), "完整路径：" + path);
  EXPECT_EQ(host.lastMessageFolder(), folder);
  // Each removed line is written with CRLF.
  EXPECT_EQ(readFile(path), "r1\r\nr2\r\n");
  // Removed at once, since the program folder is shared with other runs.
  std::filesystem::remove(path);
  EXPECT_FALSE(platform::fileExists(dir.file("data")));
}

TEST(WriteRemovedLines, WithNoRemovedLinesDoesNothing) {
  EngineState state;
  RecordingHost host;
  Job job(state, host, FrameKind::File);
  runJob(job, kWriteRemovedLinesSteps);
  // No removed lines means no host calls at all.
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
}  // namespace quorvan
