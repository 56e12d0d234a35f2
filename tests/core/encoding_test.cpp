// Telling a file's encoding, and walking UTF-8 characters.
#include "core/encoding.h"

#include <gtest/gtest.h>

#include "core/text_primitives.h"

namespace quorvan {
namespace {

TEST(Encoding, DetectsFromTheBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
    EncodingChoice choice;
    Encoding encoding;
    bool mark;
  };
  const Case cases[] = {
      {"byte order mark",
       "\xEF\xBB\xBF"
       "abc",
       true, EncodingChoice::Auto, Encoding::Utf8, true},
      {"valid UTF-8 with a Chinese character", "a,\xE5\x8C\x97", true, EncodingChoice::Auto,
       Encoding::Utf8, false},
      {"GBK text", "a,\xB1\xB1\xBE\xA9", true, EncodingChoice::Auto, Encoding::Gbk, false},
      {"ASCII only", "a,b\r\n", true, EncodingChoice::Auto, Encoding::Gbk, false},
      {"empty", "", true, EncodingChoice::Auto, Encoding::Gbk, false},
      // "小" in GBK (D0 A1) is also a valid UTF-8 sequence: a file of such a short run is
      // taken for UTF-8, and --encoding gbk says otherwise.
      {"GBK that is valid UTF-8", "\xD0\xA1", true, EncodingChoice::Auto, Encoding::Utf8, false},
      {"the same, told GBK", "\xD0\xA1", true, EncodingChoice::Gbk, Encoding::Gbk, false},
      {"GBK valid UTF-8 at first, then not", "\xD0\xA1\xB1\xB1", true, EncodingChoice::Auto,
       Encoding::Gbk, false},
      {"a sequence cut by the end of a block", "ab\xE5\x8C", false, EncodingChoice::Auto,
       Encoding::Utf8, false},
      {"the same cut at the end of the file", "ab\xE5\x8C", true, EncodingChoice::Auto,
       Encoding::Gbk, false},
      {"forced UTF-8 on bytes that are not", "\xB1\xB1", true, EncodingChoice::Utf8, Encoding::Utf8,
       false},
      {"a mark under forced GBK stays bytes",
       "\xEF\xBB\xBF"
       "a",
       true, EncodingChoice::Gbk, Encoding::Gbk, false},
      {"overlong form", "\xC0\xAF", true, EncodingChoice::Auto, Encoding::Gbk, false},
      {"surrogate", "\xED\xA0\x80", true, EncodingChoice::Auto, Encoding::Gbk, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", true, EncodingChoice::Auto, Encoding::Gbk, false},
      {"emoji", "\xF0\x9F\x98\x80", true, EncodingChoice::Auto, Encoding::Utf8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileEncoding found = detectEncoding(c.bytes, c.whole, c.choice);
    EXPECT_EQ(found.encoding, c.encoding);
    EXPECT_EQ(found.byteOrderMark, c.mark);
  }
}

TEST(Encoding, Utf8WalkKeepsBytesThatAreNotUtf8OneByteACharacter) {
  // A stray byte is a character of its own: the delimiter after it is found, nothing is lost.
  const std::string line = "\xB1,\xE5\x8C\x97,\xF0\x9F\x98\x80,\xE5\x8C";
  const std::vector<TextView> pieces = splitViews(line, ",", Encoding::Utf8);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], "\xB1");
  EXPECT_EQ(pieces[1], "\xE5\x8C\x97");
  EXPECT_EQ(pieces[2], "\xF0\x9F\x98\x80");
  EXPECT_EQ(pieces[3], "\xE5\x8C");
  // The same bytes walked as GBK swallow the commas after lead bytes.
  EXPECT_LT(splitViews(line, ",", Encoding::Gbk).size(), 4u);
}

TEST(Encoding, Utf8WidthsCountAsGbkDoes) {
  // "张三" is four bytes in GBK and six in UTF-8; widths agree, and a range never cuts one.
  const std::string name = "\xE5\xBC\xA0\xE4\xB8\x89";
  EXPECT_EQ(textWidth(name, Encoding::Utf8), 4);
  EXPECT_EQ(textMidByWidth(name, 3, 2, Encoding::Utf8), "\xE4\xB8\x89");
  EXPECT_EQ(textMidByWidth(name, 2, 2, Encoding::Utf8), "");
  EXPECT_EQ(textMidByWidth("a" + name, 1, 3, Encoding::Utf8), "a\xE5\xBC\xA0");
}

TEST(Encoding, ConvertsBetweenTheEncodings) {
  EXPECT_EQ(convertText("\xB1\xB1", Encoding::Gbk, Encoding::Utf8), "\xE5\x8C\x97");
  EXPECT_EQ(convertText("\xE5\x8C\x97", Encoding::Utf8, Encoding::Gbk), "\xB1\xB1");
  EXPECT_FALSE(convertText("\xF0\x9F\x98\x80", Encoding::Utf8, Encoding::Gbk));
}

}  // namespace
}  // namespace quorvan
