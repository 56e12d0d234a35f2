/*
 * Checks the text functions on GBK bytes, where a separator, search part or space counts only
 * where a character starts. Also checks that the UTF-8 boundary search agrees with a walk one
 * character at a time. Positions returned by findText and taken by textMid are 1-based, while
 * textLeft, textMid and textRight cut by plain bytes.
 */
#include "core/text_primitives.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/char_from_code.h"

namespace quorvan {
namespace {

using Pieces = std::vector<std::string>;
using testing::charFromCode;

struct SplitCase {
  std::string text, separator;
  Pieces pieces;
};

TEST(SplitText, CutsAtEverySeparatorAndDropsAnEmptyRest) {
  // Only an empty piece after the last separator is dropped: "a,b," gives two pieces, but ","
  // keeps the empty piece before its separator. An empty separator leaves the text whole. 0x81 and
  // 0x88 start double-byte characters, so the | and @ bytes right after them belong to those
  // characters.
  const SplitCase cases[] = {
      {"", ",", {}},
      {"a", "", {"a"}},
      {"abc", ",", {"abc"}},
      {"a,,b", ",", {"a", "", "b"}},
      {",a", ",", {"", "a"}},
      {"a,b,", ",", {"a", "b"}},
      {",", ",", {""}},
      {",,", ",", {"", ""}},
      {"a--b", "--", {"a", "b"}},
      {"a-b", "--", {"a-b"}},
      {"x||y|z", "||", {"x", "y|z"}},
      {"a  b", " ", {"a", "", "b"}},
      // The trail byte 0x7C of a double-byte character is not a separator.
      {"\x81\x7C|b", "|", {"\x81\x7C", "b"}},
      {"\x88\x40@x", "@", {"\x88\x40", "x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitText(c.text, c.separator, Encoding::Gbk), c.pieces)
        << "'" << c.text << "' at '" << c.separator << "'";
  }
}

TEST(FindText, FindsAtCharacterBoundariesOnly) {
  // An empty part is found at 1 in a non-empty text but not in an empty one. Matching is
  // case-sensitive. The backslash byte inside 81 5C is skipped, so the one at 3 is found.
  EXPECT_EQ(findText("abc", "", Encoding::Gbk), 1);
  EXPECT_EQ(findText("", "", Encoding::Gbk), -1);
  EXPECT_EQ(findText("abab", "b", Encoding::Gbk), 2);
  EXPECT_EQ(findText("ABC", "b", Encoding::Gbk), -1);
  EXPECT_EQ(findText("\x81\x5C\\", "\\", Encoding::Gbk), 3);
  EXPECT_EQ(findText("a", "ab", Encoding::Gbk), -1);
}

// UTF-8 parts are found by a plain search unless they begin with a continuation byte; the
// answer is the one the character walk gives, stray and cut bytes included.
TEST(FindText, Utf8SearchAgreesWithTheCharacterWalk) {
  const auto walked = [](TextView t, TextView part) -> size_t {
    // Steps from one character start to the next and answers a 0-based byte offset, or npos when
    // the part fits nowhere.
    for (size_t pos = 0; t.size() - pos >= part.size(); pos += Utf8Walk::length(t, pos)) {
      if (t.substr(pos, part.size()) == part) return pos;
    }
    return TextView::npos;
  };
  const Pieces pieces = {"a",    ",",        "\xE4\xB8\xAD",     "\xE4\xB8", "\xB8",
                         "\xAD", "\xC3\xB6", "\xF0\x9F\x98\x80", "\xFF",     "\xED\xA0\x80"};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    for (size_t n = random() % 12; n > 0; --n) t += pieces[random() % pieces.size()];
    std::string part;
    for (size_t n = 1 + random() % 2; n > 0; --n) part += pieces[random() % pieces.size()];
    // Half the time the part is cut to a tail, so it may begin with a continuation byte that a
    // plain search could match inside a character.
    if (random() % 2 == 0 && part.size() > 1) part = part.substr(random() % part.size());
    ASSERT_EQ(findAtBoundary(t, part, 0, Utf8Walk{}), walked(t, part))
        << ::testing::PrintToString(t) << " " << ::testing::PrintToString(part);
  }
}

TEST(TextCuts, CountPlainBytes) {
  EXPECT_EQ(textMid("abc", 0, 2), "");
  EXPECT_EQ(textMid("abc", 4, 1), "");
  EXPECT_EQ(textMid("abc", 3, 5), "c");
  EXPECT_EQ(textMid("abc", 2, 0), "");
  EXPECT_EQ(textLeft("abc", 5), "abc");
  EXPECT_EQ(textLeft("abc", -1), "");
  EXPECT_EQ(textRight("abc", 2), "bc");
  EXPECT_EQ(textRight("abc", 0), "");
  EXPECT_EQ(textLeft("\xD6\xD0", 1), "\xD6");  // may cut a character in two
}

TEST(ReplaceSubtext, ReplacesLeftToRightWithoutOverlapOrRescan) {
  // Matches are taken left to right and inserted text is not searched again. In "aaa" only the
  // first "aa" is replaced, and the "a" inside an inserted "aa" stays.
  EXPECT_EQ(replaceSubtext("aaa", "aa", "b", Encoding::Gbk), "ba");
  EXPECT_EQ(replaceSubtext("abc", "", "x", Encoding::Gbk), "abc");
  EXPECT_EQ(replaceSubtext("", "a", "x", Encoding::Gbk), "");
  EXPECT_EQ(replaceSubtext("aba", "a", "aa", Encoding::Gbk), "aabaa");
  // "\" inside the character 81 5C is not replaced.
  EXPECT_EQ(replaceSubtext("\x81\x5C\\", "\\", "/", Encoding::Gbk), "\x81\x5C/");
}

TEST(Spaces, TrimAndRemoveBothWidths) {
  // A1 A1, the double-byte space, is trimmed like a plain space, but a tab is not.
  EXPECT_EQ(trimBothEnds("\xA1\xA1 ab c \xA1\xA1", Encoding::Gbk), "ab c");
  EXPECT_EQ(trimBothEnds("\tx ", Encoding::Gbk), "\tx");
  EXPECT_EQ(trimBothEnds("   ", Encoding::Gbk), "");
  EXPECT_EQ(trimBothEnds("", Encoding::Gbk), "");
  EXPECT_EQ(removeAllSpaces(" a\xA1\xA1"
                            "b ",
                            Encoding::Gbk),
            "ab");
  // A1 A1 only counts where a character starts: B0 A1 then A1 41 are two characters.
  EXPECT_EQ(removeAllSpaces("\xB0\xA1\xA1\x41", Encoding::Gbk), "\xB0\xA1\xA1\x41");
}

TEST(CaseAndCodes, ChangeOnlySingleByteLetters) {
  // The "a" after 0x81 is that character's second byte, so it stays lower case.
  EXPECT_EQ(toUpperCase("ab\x81"
                        "aZ",
                        Encoding::Gbk),
            "AB\x81"
            "aZ");
  EXPECT_EQ(charFromCode(65), "A");
  EXPECT_EQ(charFromCode(256 + 66), "B");
  EXPECT_EQ(charFromCode(0), "");
  EXPECT_EQ(charFromCode(256), "");
}

}  // namespace
}  // namespace quorvan
