/*
 * Checks LineReader, which pulls lines one at a time from a platform::InputFile through a buffer
 * of a given block size and reports whether it ran to the end or stopped at a NUL or SUB. A direct
 * reading of the same rules over the whole text serves as the reference. Fixed and random texts
 * are read at several block sizes, so that lines, lead bytes and stop bytes fall across block
 * edges. Separate tests cover a line far longer than a block, the offset of the stopping byte and
 * UTF-16 marks at the start.
 */
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::TempDir;
using testing::writeFile;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// The line rules read directly over the whole text: the reference the reader must match.
Lines referenceLines(const std::string& b, bool* stopped) {
  Lines lines;
  *stopped = false;
  size_t pos = 0;
  const size_t n = b.size();
  // Because the loop ends once pos reaches n, a text ending in LF yields no empty last line, and
  // an empty text yields none.
  while (pos < n) {
    size_t start = pos;
    // LF, NUL and SUB end a line only when they were not taken as a trail byte.
    while (pos < n && b[pos] != '\n' && b[pos] != '\0' && b[pos] != '\x1A') {
      // A GBK lead byte (0x81 to 0xFE) takes the next byte; 0x80 and 0xFF are one byte.
      const auto c = static_cast<unsigned char>(b[pos]);
      // The pos + 1 < n guard lets a lead byte that is the last byte stand alone: "end" followed
      // by 0x81 keeps all four bytes.
      pos += (c >= 0x81 && c <= 0xFE && pos + 1 < n) ? 2 : 1;
    }
    std::string line = b.substr(start, pos - start);
    // Only one CR is removed, so "x\ry\r\r" becomes "x\ry\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Here the line ended at a NUL or SUB rather than an LF, so reading stops.
    if (pos < n && b[pos] != '\n') {
      // A SUB as the very last byte is an end-of-file mark: nothing follows to leave out.
      *stopped = !(b[pos] == '\x1A' && pos + 1 == n);
      break;
    }
    ++pos;
  }
  return lines;
}

Lines readAll(const std::string& path, size_t block, LineReader::Status* last) {
  platform::InputFile file;
  EXPECT_TRUE(file.open(path));
  LineReader reader(file, block);
  Lines lines;
  TextView line;
  LineReader::Status status;
  while ((status = reader.next(line)) == LineReader::Status::Line) lines.emplace_back(line);
  *last = status;
  return lines;
}

// A 1-byte block puts every boundary between reads; 64 KiB holds most test texts in one read.
const size_t kBlocks[] = {1, 7, 512, 64 * 1024};

TEST(LineReader, FollowsTheLineRulesAtEveryBlockSize) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\0b\r\n"s, {"a"}},
      {"a\x1A"
       "b",
       {"a"}},
      {"x\ry\r\r\n", {"x\ry\r"}},  // one CR removed, inner CR kept
      {"last\r", {"last"}},
      {"\xD6\xD0\n\xD6\xD0", {"\xD6\xD0", "\xD6\xD0"}},
      {"\x81\n"
       "b\n",
       {"\x81\nb"}},  // LF as a trail byte ends nothing
      {"\x81\x1A"
       "b",
       {"\x81\x1A"
        "b"}},                   // nor does SUB
      {"end\x81", {"end\x81"}},  // a lone lead byte at the end
      {"", {}},
  };
  for (const auto& c : cases) {
    for (size_t block : kBlocks) {
      TempDir dir;
      writeFile(dir.file("f"), c.bytes);
      LineReader::Status last;
      EXPECT_EQ(readAll(dir.file("f"), block, &last), c.lines) << "block " << block;
    }
  }
}

TEST(LineReader, MatchesTheReferenceOnRandomBytes) {
  const char alphabet[] = {'a',    'b',    ' ',    '\r',   '\n',   '\0',  '\x1A',
                           '\x81', '\xD6', '\xD0', '\x7C', '\x80', '\xFF'};
  // A fixed seed lets a failing round be rerun.
  std::mt19937 random(12345);
  TempDir dir;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    size_t length = random() % 1200;
    for (size_t i = 0; i < length; ++i) {
      // NUL and SUB are rare, so that most texts run long.
      char c = alphabet[random() % sizeof alphabet];
      // NUL and SUB survive one time in twenty and otherwise become a.
      if ((c == '\0' || c == '\x1A') && random() % 20 != 0) c = 'a';
      bytes.push_back(c);
    }
    writeFile(dir.file("f"), bytes);
    bool stopped = false;
    Lines expected = referenceLines(bytes, &stopped);
    for (size_t block : kBlocks) {
      LineReader::Status last;
      ASSERT_EQ(readAll(dir.file("f"), block, &last), expected)
          << "round " << round << " block " << block;
      // The final status must tell a real stop from a trailing SUB or a plain end.
      EXPECT_EQ(last, stopped ? LineReader::Status::Stopped : LineReader::Status::End);
    }
  }
}

TEST(LineReader, ReadsAVeryLongLineWhole) {
  TempDir dir;
  // Five MiB, exactly eighty 64 KiB blocks.
  std::string big(5 << 20, 'a');
  writeFile(dir.file("f"), "x\n" + big + "\r\ny");
  LineReader::Status last;
  Lines lines = readAll(dir.file("f"), 64 * 1024, &last);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], big);
}

TEST(LineReader, ToldTheOffsetOfTheStoppingByte) {
  TempDir dir;
  writeFile(dir.file("f"), std::string("ab\r\ncd\0ef", 9));
  platform::InputFile file;
  ASSERT_TRUE(file.open(dir.file("f")));
  LineReader reader(file, 3);
  TextView line;
  while (reader.next(line) == LineReader::Status::Line) {
  }
  // The NUL sits at 0-based offset 6 (a, b, CR, LF, c, d), inside the third 3-byte block.
  EXPECT_EQ(reader.stopOffset(), 6);
}

TEST(LineReader, RecognisesUtf16Marks) {
  TempDir dir;
  for (const std::string& mark : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
    writeFile(dir.file("f"), mark + std::string("a\0", 2));
    platform::InputFile file;
    ASSERT_TRUE(file.open(dir.file("f")));
    // With 1-byte blocks the two mark bytes arrive in separate reads.
    LineReader reader(file, 1);
    EXPECT_TRUE(reader.startsWithUtf16Mark());
  }
  // A lone 0xFF is only half a mark.
  writeFile(dir.file("f"), "\xFF");
  platform::InputFile file;
  ASSERT_TRUE(file.open(dir.file("f")));
  LineReader reader(file);
  EXPECT_FALSE(reader.startsWithUtf16Mark());
}

}  // namespace
}  // namespace quorvan
