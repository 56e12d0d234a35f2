// The wide UTF-8 check against the one that reads a sequence at a time.
#include "core/utf8_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/encoding.h"

namespace quorvan {
namespace {

struct Form {
  const char* bytes;
  bool valid;
};

// Every shape a sequence can go wrong in, and the valid forms at each limit beside them.
const Form kForms[] = {
    {"\xC2\x80", true},
    {"\xDF\xBF", true},
    {"\xE0\xA0\x80", true},
    {"\xED\x9F\xBF", true},
    {"\xEE\x80\x80", true},
    {"\xEF\xBF\xBF", true},
    {"\xF0\x90\x80\x80", true},
    {"\xF3\xBF\xBF\xBF", true},
    {"\xF4\x8F\xBF\xBF", true},
    // cut short
    {"\xC2", false},
    {"\xE4", false},
    {"\xE4\xB8", false},
    {"\xF0\x9F", false},
    {"\xF0\x9F\x98", false},
    // stray continuation bytes, one too many
    {"\x80", false},
    {"\xBF", false},
    {"\xC2\x80\x80", false},
    {"\xE4\xB8\xAD\xAD", false},
    {"\xF0\x9F\x98\x80\x80", false},
    // overlong
    {"\xC0\x80", false},
    {"\xC1\xBF", false},
    {"\xE0\x80\x80", false},
    {"\xE0\x9F\xBF", false},
    {"\xF0\x80\x80\x80", false},
    {"\xF0\x8F\xBF\xBF", false},
    // surrogates
    {"\xED\xA0\x80", false},
    {"\xED\xBF\xBF", false},
    // beyond U+10FFFF, and bytes that never occur
    {"\xF4\x90\x80\x80", false},
    {"\xF5\x80\x80\x80", false},
    {"\xF7\xBF\xBF\xBF", false},
    {"\xF8\x88\x80\x80\x80", false},
    {"\xFE", false},
    {"\xFF", false},
    // a lead followed by a lead
    {"\xE4\xE4\xB8\xAD", false},
};

// `length` bytes of valid text mixing ASCII with three-byte characters.
std::string validFill(size_t length) {
  std::string out;
  while (out.size() < length)
    out += length - out.size() >= 3 && out.size() % 7 < 4 ? "\xE4\xB8\xAD" : "a";
  return out;
}

void expectSameAnswers(const std::string& bytes) {
  const Utf8Check wide = checkUtf8(bytes);
  const Utf8Check bySequences = checkUtf8BySequences(bytes);
  ASSERT_EQ(wide.valid, bySequences.valid);
  if (wide.valid) {
    ASSERT_EQ(wide.nonAscii, bySequences.nonAscii);
  }
}

TEST(Utf8Check, EveryFormAtEveryOffsetNearTheBlockEdges) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(testing::PrintToString(std::string(form.bytes)));
    for (size_t before = 0; before <= 100; ++before) {
      for (const std::string& after : {std::string(), std::string("b"), validFill(40)}) {
        const std::string bytes = validFill(before) + form.bytes + after;
        SCOPED_TRACE(before);
        EXPECT_EQ(checkUtf8(bytes).valid, form.valid);
        EXPECT_EQ(checkUtf8BySequences(bytes).valid, form.valid);
        // Only ASCII around it, and far into a long file.
        const std::string ascii = std::string(before + 4000, 'a') + form.bytes + after;
        const Utf8Check found = checkUtf8(ascii);
        EXPECT_EQ(found.valid, form.valid);
        EXPECT_TRUE(found.nonAscii);
      }
    }
  }
  EXPECT_FALSE(checkUtf8(std::string(5000, 'a')).nonAscii);
  EXPECT_TRUE(checkUtf8(std::string(5000, 'a')).valid);
  EXPECT_TRUE(checkUtf8("").valid);
}

TEST(Utf8Check, RandomAndDamagedTextAgreesWithTheSequenceWalk) {
  if (!hasWideUtf8Check()) GTEST_SKIP() << "one path only on this processor";
  std::mt19937 random(33);
  const std::vector<std::string> pieces = {
      "a",   ",", "\xC3\xB6", "\xE4\xB8\xAD", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF",
      "\r\n"};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const size_t length = random() % 200;
    if (round % 4 == 0) {
      // Any bytes at all.
      for (size_t k = 0; k < length; ++k) bytes.push_back(char(random()));
    } else {
      // Valid text with up to three bytes changed.
      while (bytes.size() < length) bytes += pieces[random() % pieces.size()];
      const unsigned damaged = bytes.empty() ? 0 : random() % 4;
      for (unsigned k = 0; k < damaged; ++k) bytes[random() % bytes.size()] = char(random());
    }
    expectSameAnswers(bytes);
  }
}

// A text checked as it arrives, in pieces ending anywhere (inside a sequence too), gets the
// answer of the whole text checked at once.
TEST(Utf8Check, PiecesAsTheyArriveGiveTheWholeTextsAnswer) {
  const auto expectWholeAnswer = [](const std::string& bytes, const std::vector<size_t>& ends) {
    Utf8Scan scan;
    for (size_t end : ends) scan.advance(TextView(bytes).substr(0, end));
    const Utf8Check pieces = scan.finish(bytes);
    const Utf8Check whole = checkUtf8(bytes);
    ASSERT_EQ(pieces.valid, whole.valid) << testing::PrintToString(bytes);
    if (whole.valid) {
      ASSERT_EQ(pieces.nonAscii, whole.nonAscii) << testing::PrintToString(bytes);
    }
  };
  for (const Form& form : kForms) {
    const std::string bytes = validFill(5) + form.bytes + "b" + form.bytes;
    for (size_t first = 0; first <= bytes.size(); ++first) {
      for (size_t second = first; second <= bytes.size(); ++second)
        expectWholeAnswer(bytes, {first, second});
    }
  }
  expectWholeAnswer(std::string(100, 'a'), {10, 50});
  std::mt19937 random(33);
  const std::vector<std::string> pieces = {"a", "\xC3\xB6", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    const size_t length = random() % 300;
    while (bytes.size() < length) bytes += pieces[random() % pieces.size()];
    if (round % 2 == 0 && !bytes.empty()) bytes[random() % bytes.size()] = char(random());
    std::vector<size_t> ends;
    for (size_t end = 0; end < bytes.size(); end += 1 + random() % 40) ends.push_back(end);
    expectWholeAnswer(bytes, ends);
  }
}

TEST(Utf8Check, ASequenceCutByTheEndOfABlockCountsOnlyWhenAsked) {
  // holdsUtf8 looks at the first block of a longer file; a character its end cuts is fine there.
  const std::string cuts[] = {"\xC3", "\xE4", "\xE4\xB8", "\xF0", "\xF0\x9F", "\xF0\x9F\x98"};
  for (size_t before = 0; before <= 70; ++before) {
    for (const std::string& cut : cuts) {
      const std::string bytes = std::string(before, 'a') + cut;
      SCOPED_TRACE(testing::PrintToString(bytes));
      EXPECT_TRUE(holdsUtf8(bytes, true));
      EXPECT_FALSE(holdsUtf8(bytes, false));
      // A fault before the cut, and a cut that could not be a start, are faults all the same.
      EXPECT_FALSE(holdsUtf8("\xFF" + bytes, true));
      EXPECT_FALSE(holdsUtf8(bytes + "\x80\x80\x80", true));
    }
    EXPECT_FALSE(holdsUtf8(std::string(before, 'a') + "\xE0\x80", true));
    EXPECT_FALSE(holdsUtf8(std::string(before, 'a') + "\xED\xA0", true));
    EXPECT_FALSE(holdsUtf8(std::string(before, 'a') + "\xF4\x90", true));
    EXPECT_FALSE(holdsUtf8(std::string(before, 'a'), true));
    EXPECT_TRUE(holdsUtf8(std::string(before, 'a') + "\xE4\xB8\xAD", true));
  }
}

}  // namespace
}  // namespace quorvan
