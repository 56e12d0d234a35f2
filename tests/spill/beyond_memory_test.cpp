/*
 * Checks that dedupeBeyondMemory and sortBeyondMemory, which work through spill files under a
 * small memory budget, give the same lines and byte-order mark as the in-memory jobs run through
 * the engine. Each check runs over a set of input shapes, both with and without a cap on open
 * files. Further tests make the spill folder missing, or have a forked process truncate the spill
 * files through /proc while they are read back. Both of these expect a SpillFailed outcome whose
 * message names the folder or the cause. TearDown checks after every test that the spill folder is
 * empty, and it resets the open-file cap.
 */
#include "spill/beyond_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/columns.h"
#include "core/job_runner.h"
#include "io/import_export.h"
#include "ops/dedupe.h"
#include "ops/sort_lines.h"
#include "platform/syscalls.h"
#include "tests/support/crc32.h"
#include "tests/support/files.h"
#include "tests/support/random_records.h"
#include "tests/support/recording_host.h"

namespace quorvan::spill {
namespace {

using testing::linesOf;
using testing::RecordingHost;
using testing::TempDir;
using Lines = std::vector<std::string>;

// The budget is 64 KiB, far below the larger shapes, such as 100000 or 400000 lines.
constexpr uint64_t kTinyBudget = 64 << 10;

// This output records whether begin was called, the mark flag it was given and every line, so a
// test can see that output never started.
struct Collected : LineOutput {
  bool mark = false;
  bool begun = false;
  Lines lines;
  bool begin(bool byteOrderMark) override {
    begun = true;
    mark = byteOrderMark;
    return true;
  }
  bool line(TextView text) override {
    lines.emplace_back(text);
    return true;
  }
};

// What the window's jobs leave: import, then the operation.
struct InMemory {
  Lines kept;
  Lines removed;
  bool mark = false;
  std::vector<std::string> messages;
};

// Runs the import job on the file named through the answered dialog, then the operation's job on
// the same state. The import job gets its own scope, so it is gone before the operation's job
// starts. A positive column fills the delimiter and column boxes for a dedupe by column.
InMemory inMemory(const std::string& path, EncodingChoice choice, const JobSteps& steps,
                  int32_t column, bool descending) {
  EngineState state;
  RecordingHost host;
  state.store.importEncoding = choice;
  host.answerDialog(path);
  {
    Job job(state, host, FrameKind::File);
    runJob(job, kImportSteps);
  }
  if (column > 0) {
    host.setText(kDelimiterBoxName, ",");
    host.setText(kDedupeColumnBoxName, std::to_string(column));
  }
  host.setChecked(kDescendingBoxName, descending);
  Job job(state, host);
  runJob(job, steps);
  return {linesOf(state.store.workingLines), linesOf(state.store.removedLines),
          state.store.byteOrderMark, host.messages()};
}

// The shapes a spill must give the in-memory bytes for.
struct Shape {
  const char* name;
  std::string bytes;
};

// "138NNNNNNNN,D": numbers drawn from `distinct`, and a digit.
std::string numbers(int lines, uint32_t distinct, uint32_t seed, std::string_view end) {
  static constexpr std::string_view kPrefix[] = {"138"};
  const testing::RandomField fields[] = {{kPrefix, distinct, 10000000}, {{}, 7}};
  const std::string_view ends[] = {end};
  return testing::randomRecords(lines, seed, {fields, 0, ends});
}

std::vector<Shape> shapes() {
  std::vector<Shape> all;
  // With 100000 lines drawn from 70000 values, at least 30000 lines must repeat an earlier one.
  all.push_back({"random numbers, 30 % repeats", numbers(100000, 70000, 1, "\r\n")});
  all.push_back({"all lines equal", [] {
                   std::string text;
                   for (int i = 0; i < 30000; ++i) text += "13800138000,1\r\n";
                   return text;
                 }()});
  // GBK: "中文" and "张三" around the numbers; a UTF-8 file with its mark and without.
  std::string gbkLines, utf8Lines;
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i % 6000);
    // Since 6000 is divisible by 3, line i and line i + 6000 are identical, so there are 6000
    // distinct lines, each appearing 3 or 4 times. By the second column there are only three
    // distinct keys.
    gbkLines += "\xD6\xD0\xCE\xC4" + n + ",\xD5\xC5\xC8\xFD" + std::to_string(i % 3) + "\r\n";
    utf8Lines += "\xE4\xB8\xAD\xE6\x96\x87" + n + ",\xE5\xBC\xA0" + std::to_string(i % 3) + "\n";
  }
  all.push_back({"GBK", gbkLines});
  all.push_back({"UTF-8", utf8Lines});
  all.push_back({"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8Lines});
  // ASCII for the first block, UTF-8 only far on: import reads the whole file as UTF-8.
  all.push_back({"UTF-8 late", numbers(400000, 1000, 5, "\n") + "\xE4\xB8\xAD,1\n"});
  // Each long line is three times the budget, so no in-memory block can hold it whole.
  all.push_back({"one line longer than the budget",
                 "b,1\n" + std::string(3 * kTinyBudget, 'x') + ",2\na,1\n" +
                     std::string(3 * kTinyBudget, 'x') + ",3\nb,2\n"});
  // Texts that share one CRC-32 (printable ones only, so that they stay lines), each twice.
  std::vector<std::string> shared;
  // withCrc32 appends four bytes that fix the CRC; only texts whose four bytes are printable are
  // kept, so no CR, LF or NUL can split a line. The loop runs until 2000 such texts are found.
  for (int i = 0; shared.size() < 2000; ++i) {
    std::string text = testing::withCrc32("k" + std::to_string(i) + ",", 0x1234567u);
    if (std::all_of(text.end() - 4, text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
      shared.push_back(text);
  }
  std::string sharing;
  for (int round = 0; round < 2; ++round) {
    // Each round shuffles with its own seed, so every text appears twice in different orders. A
    // dedupe that took an equal CRC-32 for equal text would drop lines that the in-memory run
    // keeps.
    std::shuffle(shared.begin(), shared.end(), std::mt19937(round));
    for (const std::string& text : shared) sharing += text + "\r\n";
  }
  all.push_back({"texts sharing one CRC-32", sharing});
  all.push_back({"one line", "13800138000"});
  all.push_back({"empty", ""});
  // The string is built from a C string literal, so its bytes end at the NUL and "c\r\n" never
  // reaches the file.
  all.push_back({"stopped by NUL", "b\r\na\r\nb\r\n\0c\r\n"});
  // This shape mixes CRLF and LF ends and empty lines, and its last line has no end.
  all.push_back({"empty lines and odd ends", "\r\n\r\nb\n\na\r\nb\r\nc"});
  return all;
}

class BeyondMemory : public ::testing::Test {
 protected:
  SpillPlace place() {
    SpillPlace place;
    place.folder = spillDir.path();
    place.shownFolder = spillDir.path();
    place.budget = kTinyBudget;
    return place;
  }
  void TearDown() override {
    // Nothing left behind, whatever happened.
    EXPECT_TRUE(testing::listFolder(spillDir.path()).empty());
    // The cap goes back to 0, the same value the tests' loops start with.
    setMostOpenFilesForTesting(0);
  }
  TempDir dir;
  TempDir spillDir;
};

TEST_F(BeyondMemory, DedupeGivesTheInMemoryBytes) {
  // Every shape runs twice, with a cap of 0 and of 3 on open files.
  for (size_t files : {size_t(0), size_t(3)}) {
    setMostOpenFilesForTesting(files);
    for (const Shape& shape : shapes()) {
      for (int32_t column : {0, 2}) {
        SCOPED_TRACE(std::string(shape.name) + (column ? " by column" : "") + " files " +
                     std::to_string(files));
        const std::string path = dir.file("in.txt");
        testing::writeFile(path, shape.bytes);
        // The reference lines come from the in-memory jobs on the same file, rewritten for each
        // case.
        const InMemory want = inMemory(
            path, EncodingChoice::Auto,
            column ? kRemoveDuplicatesByColumnOperation.steps : kRemoveDuplicatesOperation.steps,
            column, false);
        platform::InputFile file;
        ASSERT_TRUE(file.open(path));
        Collected kept, removed;
        std::atomic<int32_t> progress{0};
        const SpillOutcome got =
            dedupeBeyondMemory(file, Text(path), EncodingChoice::Auto, DedupeKey{column, ",", ","},
                               place(), kept, &removed, progress);
        ASSERT_EQ(got.kind, SpillOutcome::Kind::Done) << got.message;
        EXPECT_EQ(kept.lines, want.kept);
        EXPECT_EQ(removed.lines, want.removed);
        EXPECT_EQ(kept.mark, want.mark);
        EXPECT_EQ(got.removed, int64_t(want.removed.size()));
        // Every line read is either kept or removed, so the read count must be their sum.
        EXPECT_EQ(size_t(got.read.lines), want.kept.size() + want.removed.size());
      }
    }
  }
}

TEST_F(BeyondMemory, SortGivesTheInMemoryBytes) {
  for (size_t files : {size_t(0), size_t(3)}) {
    setMostOpenFilesForTesting(files);
    for (const Shape& shape : shapes()) {
      for (bool descending : {false, true}) {
        SCOPED_TRACE(std::string(shape.name) + (descending ? " descending" : "") + " files " +
                     std::to_string(files));
        const std::string path = dir.file("in.txt");
        testing::writeFile(path, shape.bytes);
        const InMemory want =
            inMemory(path, EncodingChoice::Auto, kSortLinesOperation.steps, 0, descending);
        platform::InputFile file;
        ASSERT_TRUE(file.open(path));
        Collected sorted;
        std::atomic<int32_t> progress{0};
        const SpillOutcome got =
            sortBeyondMemory(file, EncodingChoice::Auto, descending, place(), sorted, progress);
        ASSERT_EQ(got.kind, SpillOutcome::Kind::Done) << got.message;
        EXPECT_EQ(sorted.lines, want.kept);
        EXPECT_EQ(sorted.mark, want.mark);
      }
    }
  }
}

TEST_F(BeyondMemory, AFolderThatCannotTakeTheFilesIsNamed) {
  const std::string path = dir.file("in.txt");
  testing::writeFile(path, numbers(1000, 500, 2, "\r\n"));
  SpillPlace missing = place();
  missing.folder = missing.shownFolder = dir.file("missing");
  for (bool sort : {false, true}) {
    platform::InputFile file;
    ASSERT_TRUE(file.open(path));
    Collected out;
    std::atomic<int32_t> progress{0};
    const SpillOutcome got =
        sort ? sortBeyondMemory(file, EncodingChoice::Auto, false, missing, out, progress)
             : dedupeBeyondMemory(file, Text(path), EncodingChoice::Auto, {}, missing, out, nullptr,
                                  progress);
    EXPECT_EQ(got.kind, SpillOutcome::Kind::SpillFailed);
    EXPECT_NE(got.message.find(missing.shownFolder), std::string::npos);
    // The failure must come before any output begins.
    EXPECT_FALSE(out.begun);
  }
}

// Whether the descriptor is one of this process's spill files.
bool isSpillFile(int fd) {
  std::error_code error;
  const std::filesystem::path target =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  // /proc/self/fd entries are links to the open files, so the target's name shows whether this
  // descriptor is a spill file.
  return !error && target.filename().string().starts_with("quorvan-spill-");
}

// Another process cuts every spill file of this one to nothing, through /proc, as the first of
// them is read back: they were unlinked at once, but their descriptors still reach them.
bool spillFilesCut = false;
// This stands in for the read system call. On its first read of a spill file it forks a child that
// truncates every spill file of this process to zero, then reads for real.
ssize_t readAfterAnotherProcessShortensTheSpillFiles(int fd, void* bytes, size_t size) {
  if (!spillFilesCut && isSpillFile(fd)) {
    spillFilesCut = true;
    const std::string folder = "/proc/" + std::to_string(getpid()) + "/fd";
    // Buffered output is flushed before fork so that the child cannot write it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (error || target.find("/quorvan-spill-") == std::string::npos) continue;
        // Opening the /proc descriptor link reaches the file even though it has no name left in
        // its folder.
        const int spill = open(entry.path().c_str(), O_WRONLY);
        if (spill >= 0 && ftruncate(spill, 0) == 0) close(spill);
      }
      _exit(0);
    }
    waitpid(child, nullptr, 0);
  }
  return platform::realSysCalls().read(fd, bytes, size);
}

// Cut to a record's boundary, a spill file would end cleanly, its last records lost: the reader
// counts what comes back against what was written, and the run fails naming the cause.
TEST_F(BeyondMemory, ATemporaryFileShortenedByAnotherProcessFailsTheRun) {
  const std::string path = dir.file("in.txt");
  testing::writeFile(path, numbers(20000, 15000, 3, "\r\n"));
  for (bool sort : {false, true}) {
    SCOPED_TRACE(sort ? "sort" : "dedupe");
    platform::InputFile file;
    ASSERT_TRUE(file.open(path));
    Collected out;
    std::atomic<int32_t> progress{0};
    spillFilesCut = false;
    // The stub is installed after the input file is open, and it is removed before the checks.
    platform::sysCalls().read = readAfterAnotherProcessShortensTheSpillFiles;
    const SpillOutcome got =
        sort ? sortBeyondMemory(file, EncodingChoice::Auto, false, place(), out, progress)
             : dedupeBeyondMemory(file, Text(path), EncodingChoice::Auto, {}, place(), out, nullptr,
                                  progress);
    platform::sysCalls() = platform::realSysCalls();
    EXPECT_EQ(got.kind, SpillOutcome::Kind::SpillFailed);
    EXPECT_NE(got.message.find(gbk("临时文件被截短")), std::string::npos) << got.message;
    EXPECT_NE(got.message.find(Text(spillDir.path())), std::string::npos) << got.message;
    // Only part of the 20000 lines may reach the output before the failure.
    EXPECT_LT(out.lines.size(), 20000u);
  }
}

}  // namespace
}  // namespace quorvan::spill
