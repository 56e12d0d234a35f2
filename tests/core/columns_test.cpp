#include "core/columns.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/text_primitives.h"

namespace quorvan {
namespace {

using Columns = std::vector<std::string>;

struct ColumnCase {
  std::string line;
  std::string delimiter;
  Columns columns;  // columns 1 ... n; every higher column reads as the empty text
};

// "\x95\x5C" and "\x81\x40" are double-byte characters whose second byte is '\' or '@'.
const ColumnCase kColumnCases[] = {
    {"a,b,c", ",", {"a", "b", "c"}},
    {"", ",", {}},
    {"abc", ",", {"abc"}},
    {"a,,b", ",", {"a", "", "b"}},
    {",a", ",", {"", "a"}},
    {"a,b,", ",", {"a", "b"}},
    {"a,b,,", ",", {"a", "b", ""}},
    {",", ",", {""}},
    {"x||y|z", "||", {"x", "y|z"}},
    {"a|||b", "||", {"a", "|b"}},
    {"a  b", " ", {"a", "", "b"}},
    {"\x95\x5C\\x", "\\", {"\x95\x5C", "x"}},
    {"\x81\x40@b", "@", {"\x81\x40", "b"}},
    {"\xD6\xD0\xA1\xA1\xCE\xC4", "\xA1\xA1", {"\xD6\xD0", "\xCE\xC4"}},
};

TEST(ColumnValue, ReadsEachColumnAndEmptyBeyondTheLast) {
  for (const auto& c : kColumnCases) {
    SCOPED_TRACE("line '" + c.line + "' delimiter '" + c.delimiter + "'");
    const int32_t n = int32_t(c.columns.size());
    for (int32_t k = 1; k <= n; ++k)
      EXPECT_EQ(columnValue(c.line, c.delimiter, k, Encoding::Gbk), c.columns[size_t(k) - 1]) << k;
    EXPECT_EQ(columnValue(c.line, c.delimiter, n + 1, Encoding::Gbk), "");
    EXPECT_EQ(columnValue(c.line, c.delimiter, INT32_MAX, Encoding::Gbk), "");
    // Columns are exactly the pieces of splitText.
    EXPECT_EQ(splitText(c.line, c.delimiter, Encoding::Gbk), c.columns);
  }
}

// A text searched one character at a time for a delimiter, as the jumps over plain bytes must
// search it: its columns, where the delimiter first stands (from 1, -1 when nowhere), and the
// text with every delimiter replaced by "<>".
struct Walked {
  Columns columns;
  int64_t first = -1;
  std::string replaced;
};

Walked walkByCharacters(TextView line, TextView delimiter, Encoding encoding) {
  Walked walked;
  size_t start = 0;
  size_t pos = 0;
  while (line.size() - pos >= delimiter.size()) {
    if (line.substr(pos, delimiter.size()) == delimiter) {
      if (walked.first < 0) walked.first = int64_t(pos) + 1;
      walked.columns.emplace_back(line.substr(start, pos - start));
      walked.replaced += "<>";
      pos += delimiter.size();
      start = pos;
    } else {
      const size_t n = characterLength(line, pos, encoding);
      walked.replaced += line.substr(pos, n);
      pos += n;
    }
  }
  walked.replaced += line.substr(pos);
  if (start < line.size()) walked.columns.emplace_back(line.substr(start));
  return walked;
}

TEST(ColumnValue, RandomLinesSplitFoundAndReplacedAsWalkedCharacterByCharacter) {
  // Bytes that make delimiters, lead bytes before and inside them, and long plain runs, so that
  // delimiters fall at every offset of the eight-byte steps.
  const std::string alphabet[] = {",",    ";",    "a",    "7", "\x81", "\xA3",
                                  "\xAC", "\xE3", "\x80", "@", "\xFF", "abcdefghij"};
  const std::string delimiters[] = {",", ";;", "\xA3\xAC", "\xAC", "@", "\x80", "a,"};
  std::mt19937 random(41);
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    const size_t pieces = random() % 30;
    for (size_t i = 0; i < pieces; ++i) line += alphabet[random() % std::size(alphabet)];
    for (const std::string& delimiter : delimiters) {
      for (Encoding encoding : {Encoding::Gbk, Encoding::Utf8}) {
        const Walked walked = walkByCharacters(line, delimiter, encoding);
        const Columns& expected = walked.columns;
        SCOPED_TRACE(::testing::PrintToString(line) + " by " + ::testing::PrintToString(delimiter));
        ASSERT_EQ(splitText(line, delimiter, encoding), expected);
        ASSERT_EQ(findText(line, delimiter, encoding), line.empty() ? -1 : walked.first);
        ASSERT_EQ(replaceSubtext(line, delimiter, "<>", encoding), walked.replaced);
        for (int32_t k = 1; k <= int32_t(expected.size()) + 1; ++k) {
          const std::string want = k <= int32_t(expected.size()) ? expected[size_t(k) - 1] : "";
          ASSERT_EQ(columnValue(line, delimiter, k, encoding), want) << k;
        }
      }
    }
  }
}

TEST(ColumnValue, ViewLooksIntoTheLine) {
  const std::string line = "a,bc,d";
  TextView column = columnValue(line, ",", 2, Encoding::Gbk);
  EXPECT_EQ(column.data(), line.data() + 2);
  EXPECT_EQ(column, "bc");
}

struct JoinCase {
  Columns columns;
  std::string delimiter;
  std::string joined;
  std::string joinedNonBlank;
};

TEST(JoinColumns, JoinsAndDropsBlankColumns) {
  const JoinCase cases[] = {
      {{"a", "", "b"}, ",", "a,,b", "a,b"},
      {{"a"}, ",", "a", "a"},
      {{}, ",", "", ""},
      {{"x", "y"}, "||", "x||y", "x||y"},
      {{" a ", "", "  ", "b"}, ",", " a ,,  ,b", "a,b"},
      {{"", " "}, ",", ", ", ""},
      // The full-width space counts as a space.
      {{"\xA1\xA1",
        "\xA1\xA1"
        "c \xA1\xA1",
        "d"},
       ",",
       "\xA1\xA1,\xA1\xA1"
       "c \xA1\xA1,d",
       "c,d"},
      // A space inside a column stays.
      {{" a b "}, ",", " a b ", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joined);
    std::vector<TextView> views(c.columns.begin(), c.columns.end());
    EXPECT_EQ(joinColumns(views, c.delimiter), c.joined);
    EXPECT_EQ(joinColumns(std::span<const Text>(c.columns), c.delimiter), c.joined);
    EXPECT_EQ(joinNonBlankColumns(views, c.delimiter, Encoding::Gbk), c.joinedNonBlank);
  }
}

TEST(JoinColumns, RejoiningDropsATrailingDelimiterAndKeepsInnerEmptyColumns) {
  EXPECT_EQ(joinColumns(splitViews("a,b,", ",", Encoding::Gbk), ","), "a,b");
  EXPECT_EQ(joinColumns(splitViews("a,,b", ",", Encoding::Gbk), ","), "a,,b");
}

}  // namespace
}  // namespace quorvan
