// Merge and split streamed, alone and in chains, against the same runs in memory: exit status,
// standard output and error, and every file the run leaves, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/batch_run.h"
#include "cli/beyond_memory.h"
#include "io/line_reader.h"
#include "platform/gbk.h"
#include "platform/interrupts.h"
#include "platform/syscalls.h"
#include "tests/cli/signal_at_rename.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::listFolder;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The defaulted == lets a single EXPECT_EQ compare a streamed run with the same run in memory,
// field by field.
struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  // what the run left in the output folder

  bool operator==(const ToolRun&) const = default;
};

// gtest uses this in failure messages; it prints sizes rather than the whole bytes.
void PrintTo(const ToolRun& run, std::ostream* os) {
  *os << "status " << run.status << ", stderr \"" << run.err << "\", " << run.out.size()
      << " bytes out, files:";
  for (const auto& [name, bytes] : run.files) *os << " " << name << " (" << bytes.size() << ")";
}

// The tool in a child process, `streaming` or in memory, its outputs in `dir`/out (emptied
// first), standard input from /dev/null.
ToolRun runTool(const TempDir& dir, const std::vector<std::string>& args, bool streaming) {
  const std::string out = dir.file("out");
  // Emptied first so that the files compared are only those this run left.
  for (const std::string& name : listFolder(out)) std::remove((out + "/" + name).c_str());
  // Flushed before fork so that the child does not write the parent's buffered output a second
  // time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The only difference between the two runs compared is set here in the child, so it never
    // touches the test process.
    cli::setStreamingForTesting(streaming);
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child's standard streams become /dev/null and two files that the parent reads back after
    // waitpid.
    dup2(input, 0);
    dup2(output, 1);
    dup2(error, 2);
    std::vector<const char*> argv = {"quorvan-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    // _exit leaves the forked copy of the test process without running its exit handlers.
    _exit(cli::runCommandLine(int(argv.size()), argv.data()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ToolRun run;
  // A signal's death is mapped to 1000 + the signal, as exitStatusWithSignalAtRename does, so both
  // kinds of end compare.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  run.out = readFile(dir.file("stdout"));
  run.err = readFile(dir.file("stderr"));
  for (const std::string& name : listFolder(out)) run.files[name] = readFile(out + "/" + name);
  return run;
}

// Dereferences the conversion, so each text given must have a GBK form.
std::string gbkOf(const std::string& utf8) { return *platform::utf8ToGbk(utf8); }

// The seed makes the lines repeat from run to run. Some words hold a comma, and one is empty, so
// the column counts vary beyond the 1 to 4 drawn.
std::string randomRecords(int lines, uint32_t seed, const char* end) {
  std::mt19937 random(seed);
  const char* words[] = {"张三", "李四", "abc", "", " x ", "13800138000", "中文,字符", "1,2"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int columns = int(random() % 4);
    for (int c = 0; c <= columns; ++c) {
      if (c > 0) text += ",";
      text += words[random() % std::size(words)];
      if (random() % 3 == 0) text += std::to_string(random() % 1000);
    }
    text += end;
  }
  return text;
}

// Input shapes as UTF-8 text, each written in GBK, UTF-8 and UTF-8 with its mark.
struct Shape {
  std::string name;
  std::string text;
};

// Each shape tests an edge: CR LF and LF ends, no final end, a line longer than the reader's
// block, a single line, and no text at all.
std::vector<Shape> shapes() {
  return {
      {"random CR LF", randomRecords(3000, 1, "\r\n")},
      {"LF, no final end", randomRecords(500, 2, "\n") + "最后,1"},
      {"a line longer than a block",
       "a,b\r\n" + std::string(LineReader::kDefaultBlock + 100, 'x') + ",中\r\nc,d\r\n"},
      {"one line", "张三,1"},
      {"empty", ""},
  };
}

// The UTF-8 byte order mark.
const char kMark[] = "\xEF\xBB\xBF";

class StreamMergeSplitTest : public ::testing::Test {
 protected:
  // The --with inputs come in each encoding and shape: utf8.txt has a blank line and no final end,
  // and missing.txt is never made, so a run naming it is compared as well.
  void SetUp() override {
    mkdir(dir.file("out").c_str(), 0700);
    writeFile(dir.file("gbk.txt"), gbkOf("王五,5\r\n赵六,6\r\n"));
    writeFile(dir.file("utf8.txt"), "王五,5\n\n赵六,6");
    writeFile(dir.file("bom.txt"), std::string(kMark) + "王五,5\r\n");
    writeFile(dir.file("empty.txt"), "");
    // A character GBK has no form for: it cannot join GBK lines.
    writeFile(dir.file("outside-gbk.txt"), "a\n\xF0\x9F\x98\x80\n");
  }

  TempDir dir;
};

TEST_F(StreamMergeSplitTest, MergeAndSplitStreamAsTheyRunInMemory) {
  const std::string in = dir.file("in.txt"), out = dir.file("out");
  const std::string kept = out + "/kept.txt", removed = out + "/removed.txt";
  const auto with = [&](const char* name) { return dir.file(name); };
  // Error runs are included too, such as split 0, a missing file and a character GBK lacks, so
  // their messages and statuses must also match.
  const std::vector<std::vector<std::string>> runs = {
      {"merge", in, "--with", with("gbk.txt"), "-o", kept},
      {"merge", in, "--with", with("utf8.txt"), "--with", with("bom.txt")},
      {"merge", in, "--with", with("bom.txt"), "--with", with("gbk.txt"), "-o", kept},
      {"merge", in, "--with", with("empty.txt"), "then", "replace", "中", "文", "-o", kept},
      // Into no lines, the file's encoding: the steps after take their texts in it.
      {"merge", in, "--with", with("utf8.txt"), "then", "replace", "王", "汪", "then", "suffix",
       "-d", ",", "--column", "1", "后", "-o", kept},
      {"merge", in, "--with", with("empty.txt"), "--with", with("missing.txt"), "-o", kept},
      {"merge", in, "--with", with("outside-gbk.txt"), "-o", kept},
      {"replace", "1",      "一", "then", "merge",     "--with", with("utf8.txt"),
       "then",    "filter", "-d", ",",    "--column",  "1",      "--shorter",
       "5",       in,       "-o", kept,   "--removed", removed},
      {"merge", in, "--with", with("gbk.txt"), "then", "merge", "--with", with("utf8.txt"), "then",
       "format", "-d", ",", "-o", kept},
      {"split", "3", out, in},
      {"split", "1", out, in, "--removed", removed},
      {"filter", "-d", ",", "--column", "1", "--shorter", "3", "then", "split", "2", out, in,
       "--removed", removed},
      {"merge", in, "--with", with("utf8.txt"), "then", "split", "2", out},
      {"split", "100000", out, in},
      {"split", "0", out, in},
      {"merge", in, "--with", with("gbk.txt"), "then", "swap", "-d", ",", "2", "2", "then", "split",
       "2", out},
  };
  for (const Shape& shape : shapes()) {
    for (const char* form : {"GBK", "UTF-8", "UTF-8 with its mark"}) {
      // form[5] is ' ' only in "UTF-8 with its mark"; in "UTF-8" it is the terminating zero.
      const std::string text = form[0] == 'G'   ? gbkOf(shape.text)
                               : form[5] == ' ' ? kMark + shape.text
                                                : shape.text;
      writeFile(in, text);
      for (const auto& args : runs) {
        std::string line;
        for (const std::string& arg : args) line += " " + arg;
        SCOPED_TRACE(shape.name + ", " + form + ":" + line);
        // The run in memory comes first and sets what the streamed run must leave.
        const ToolRun inMemory = runTool(dir, args, false);
        EXPECT_EQ(runTool(dir, args, true), inMemory);
      }
    }
  }
}

// A streamed split ending the run, with --removed: SIGTERM right after rename `at` leaves either
// every file new and status 0, or every file old and the status of the signal.
TEST_F(StreamMergeSplitTest, ASignalWhileAStreamedSplitPublishesLeavesAllOrNothing) {
  const std::string in = dir.file("in.txt"), out = dir.file("out");
  writeFile(in, "a\r\nbb\r\nc\r\ndd\r\nee\r\n");
  const std::vector<std::string> args = {
      "-q",   "filter", "-d", ",", "--column", "1",         "--shorter",         "2",
      "then", "split",  "2",  out, in,         "--removed", out + "/removed.txt"};
  // A clean run in memory gives the files that a finished run must leave.
  const ToolRun fresh = runTool(dir, args, false);
  ASSERT_EQ(fresh.status, 0);
  ASSERT_EQ(fresh.files.size(), 3U);
  for (int at = 1; at <= 4; ++at) {
    SCOPED_TRACE(at);
    std::map<std::string, std::string> old;
    for (const auto& [name, bytes] : fresh.files) {
      // Before each attempt, every output is overwritten with "old", so a file left half published
      // would show.
      writeFile(out + "/" + name, "old\r\n");
      old[name] = "old\r\n";
    }
    const int status = testing::exitStatusWithSignalAtRename(at, args);
    std::map<std::string, std::string> left;
    for (const std::string& name : listFolder(out)) left[name] = readFile(out + "/" + name);
    if (status == 0) {
      EXPECT_EQ(left, fresh.files);
    } else {
      // The child may be killed by SIGTERM itself, or it may exit with 128 + SIGTERM, so either
      // ending counts.
      EXPECT_TRUE(status == 1000 + SIGTERM || status == 128 + SIGTERM) << status;
      EXPECT_EQ(left, old);
    }
  }
}

}  // namespace
}  // namespace quorvan
