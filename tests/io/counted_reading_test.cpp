/*
 * Checks readCountedLines, which appends a file's lines to a LineList and reports a ReadOutcome,
 * plus a progress figure through an atomic. Each test writes bytes into a TempDir, opens them as a
 * platform::InputFile and reads them with a chosen block size. This lets results be compared
 * across block sizes and against a read of the whole file at once. Read failures are injected by
 * replacing platform::sysCalls().read and restoring the real calls afterwards.
 */
#include "io/counted_reading.h"

#include <gtest/gtest.h>

#include "platform/syscalls.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::TempDir;
using testing::writeFile;
using Lines = std::vector<std::string>;

struct Counted {
  ReadOutcome outcome;
  Lines lines;
  int32_t progress;
};

// Reads in 5-byte blocks, so even short texts cross block edges; progress starts at -1, so a read
// that never stores it shows as -1.
Counted readCounted(const std::string& bytes, LineList list = LineList()) {
  TempDir dir;
  writeFile(dir.file("f"), bytes);
  platform::InputFile file;
  EXPECT_TRUE(file.open(dir.file("f")));
  std::atomic<int32_t> progress{-1};
  ReadOutcome outcome = readCountedLines(file, list, progress, 5);
  return {outcome, linesOf(list), progress.load()};
}

TEST(ReadCountedLines, CountsEachLineWithTwoBytesForItsEnd) {
  Counted crlf = readCounted("ab\r\n\r\ncd\r\n");
  EXPECT_EQ(crlf.outcome.lines, 2);
  // The ten bytes count as 4 + 2 + 4 = 10, the blank line's terminator included, so progress is
  // 100, while outcome.lines counts only the two non-blank lines.
  EXPECT_EQ(crlf.progress, 100);
  // A last line without terminator counts two bytes more than it has.
  Counted open = readCounted("ab\r\ncd");
  EXPECT_EQ(open.lines, (Lines{"ab", "cd"}));
  // The six bytes count as (2 + 2) + (2 + 2) = 8, and 8 over 6 truncates to 133.
  EXPECT_EQ(open.progress, 133);
}

TEST(ReadCountedLines, ReadsLfFilesToTheirTrueEnd) {
  // Twelve bytes in 5-byte blocks put LF-only ends on both sides of block edges, and the sixth
  // line must still be read.
  Counted lf = readCounted("1\n2\n3\n4\n5\n6\n");
  EXPECT_EQ(lf.lines, (Lines{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(lf.outcome.kind, ReadOutcome::Kind::Complete);
}

TEST(ReadCountedLines, AppendsAfterTheLinesAlreadyThere) {
  Counted merged = readCounted("b\r\n", testing::makeLines({"a"}));
  EXPECT_EQ(merged.lines, (Lines{"a", "b"}));
  // outcome.lines counts only the lines this read added, not the one already in the list.
  EXPECT_EQ(merged.outcome.lines, 1);
}

TEST(ReadCountedLines, ReportsAReadErrorInTheMiddle) {
  static int reads;
  reads = 0;
  // The lambda captures nothing so that it can stand in the call table, hence the static counter;
  // with 5-byte blocks the third read falls inside this 32-byte file.
  platform::sysCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
    if (++reads == 3) {
      errno = EIO;
      return -1;
    }
    return platform::realSysCalls().read(fd, buffer, size);
  };
  Counted failed = readCounted("line one\r\nline two\r\nline three\r\n");
  platform::sysCalls() = platform::realSysCalls();
  EXPECT_EQ(failed.outcome.kind, ReadOutcome::Kind::Failed);
  EXPECT_FALSE(failed.outcome.reason.empty());
}

TEST(ReadCountedLines, TheWholeFileAtOnceReadsAsBlockByBlock) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "ab\r\n\r\ncd\r\n"s,          "one\ntwo\n\nthree"s,
      "\xD6\n\xD0x\r\nend\xB0"s,  // a lead byte takes the LF with it; a lone one at the end
      "before\r\nstop\0after\r\n"s, "cut\x1Ahere"s,       "\r\n\r\n"s, "\xFF\xFEu\0t\0f\0"s,
  };
  for (const std::string& bytes : cases) {
    TempDir dir;
    writeFile(dir.file("f"), bytes);
    Counted results[2];
    // Each case is read once whole and once in 3-byte blocks; index 0 holds the whole read and
    // index 1 the block read, and all four results must agree.
    for (size_t block : {kWholeFile, size_t(3)}) {
      platform::InputFile file;
      ASSERT_TRUE(file.open(dir.file("f")));
      LineList list;
      std::atomic<int32_t> progress{-1};
      ReadOutcome outcome = readCountedLines(file, list, progress, block);
      results[block == kWholeFile ? 0 : 1] = {outcome, linesOf(list), progress.load()};
    }
    EXPECT_EQ(results[0].lines, results[1].lines) << bytes;
    EXPECT_EQ(results[0].outcome.kind, results[1].outcome.kind) << bytes;
    EXPECT_EQ(results[0].outcome.stopOffset, results[1].outcome.stopOffset) << bytes;
    EXPECT_EQ(results[0].progress, results[1].progress) << bytes;
  }
}

// Large files are read while their pages are faulted in on another thread, with room for the
// lines reserved from the first piece read; a first piece of long lines reserves too little, so
// the handles must move while that thread runs.
TEST(ReadCountedLines, LargeFilesReadWholeAsBlockByBlock) {
  // About 24 MiB of numbered CRLF lines, whose first piece is typical of the rest.
  std::string uniform;
  for (int i = 0; uniform.size() < (size_t(24) << 20); ++i) uniform += std::to_string(i) + "\r\n";
  // Two MiB of 1001-byte lines, then two-byte lines up to 24 MiB, so room reserved from the first
  // piece falls far short.
  std::string longFirst;
  while (longFirst.size() < (size_t(2) << 20)) longFirst += std::string(1000, 'w') + "\n";
  for (int i = 0; longFirst.size() < (size_t(24) << 20); ++i)
    longFirst += std::to_string(i % 10) + "\n";
  for (const std::string* bytes : {&uniform, &longFirst}) {
    TempDir dir;
    writeFile(dir.file("f"), *bytes);
    Lines results[2];
    int32_t progressAtEnd[2];
    for (size_t block : {kWholeFile, size_t(1) << 20}) {
      platform::InputFile file;
      ASSERT_TRUE(file.open(dir.file("f")));
      LineList list;
      std::atomic<int32_t> progress{-1};
      EXPECT_EQ(readCountedLines(file, list, progress, block).kind, ReadOutcome::Kind::Complete);
      progressAtEnd[block == kWholeFile ? 0 : 1] = progress.load();
      results[block == kWholeFile ? 0 : 1] = linesOf(list);
    }
    // Rules out both reads agreeing on a short result: either text holds well over a million
    // lines.
    EXPECT_GT(results[0].size(), size_t(1000000));
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_EQ(progressAtEnd[0], progressAtEnd[1]);
  }
}

// A file read whole is checked for UTF-8 piece by piece as it arrives; its encoding is the
// one its whole bytes tell, whatever piece a character or a fault lies in.
TEST(ReadCountedLines, AFileReadWholeIsToldByAllOfItsBytes) {
  // Three MiB of one repeated line; each case below differs only in its last bytes, so the byte
  // that settles the encoding lies far past the first piece.
  std::string chinese;
  while (chinese.size() < (size_t(3) << 20)) chinese += "\xE4\xB8\xAD\xE6\x96\x87,1\r\n";
  std::string ascii(size_t(3) << 20, 'a');
  const std::pair<std::string, Encoding> cases[] = {
      {chinese, Encoding::Utf8},
      {chinese + "\xD6\xD0\r\n", Encoding::Gbk},
      {chinese.substr(0, chinese.size() - 1) + "\xFF", Encoding::Gbk},
      {ascii + "\xC3\xA9", Encoding::Utf8},
      {ascii + "\xC3", Encoding::Gbk},
      {ascii, Encoding::Gbk},
  };
  for (const auto& [bytes, encoding] : cases) {
    TempDir dir;
    writeFile(dir.file("f"), bytes);
    platform::InputFile file;
    ASSERT_TRUE(file.open(dir.file("f")));
    LineList list;
    std::atomic<int32_t> progress{-1};
    const ReadOutcome outcome =
        readCountedLines(file, list, progress, kWholeFile, ReadEncoding{EncodingChoice::Auto, {}});
    // On failure, prints the last four bytes, where the cases differ.
    EXPECT_EQ(outcome.found.encoding, encoding) << bytes.substr(bytes.size() - 4);
    // The whole-file read must agree with detectEncoding run over all the bytes at once.
    EXPECT_EQ(outcome.found.encoding, detectEncoding(bytes, true, EncodingChoice::Auto).encoding);
  }
}

}  // namespace
}  // namespace quorvan
