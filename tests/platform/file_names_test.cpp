// File names as the system's bytes, shown and named in messages.
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "platform/gbk.h"

namespace quorvan::platform {
namespace {

TEST(FileNames, ShownAsUtf8OrEscaped) {
  struct Case {
    std::string path, shown;
  };
  const Case cases[] = {
      {"Gr\xC3\xB6\xC3\x9F"
       "e.txt",
       "Gr\xC3\xB6\xC3\x9F"
       "e.txt"},
      {"\xE4\xB8\xAD/\xF0\x9F\x98\x80.txt", "\xE4\xB8\xAD/\xF0\x9F\x98\x80.txt"},
      // GBK bytes of 中文, no UTF-8.
      {"\xD6\xD0\xCE\xC4.txt", "\\xD6\\xD0\\xCE\\xC4.txt"},
      {"bad\xFF\xFE", "bad\\xFF\\xFE"},
      // Cut, overlong and surrogate forms, one escape a byte; a control character escaped.
      {"a\xE4\xB8", "a\\xE4\\xB8"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"line\nbreak", "line\\x0Abreak"},
      {"a\\b", "a\\b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shownFileName(c.path), c.shown);
    // In a GBK message the name keeps every character: shown again, it reads the same.
    EXPECT_EQ(gbkToUtf8Lossy(fileNameInMessage(c.path)), c.shown);
  }
  // Characters GBK has are GBK in the message; others, GB18030's four bytes.
  EXPECT_EQ(fileNameInMessage("\xE4\xB8\xAD"), "\xD6\xD0");
  EXPECT_EQ(fileNameInMessage("\xC3\x9F").size(), 4u);
}

TEST(FileNames, GbkTextShowsAsBeforeBesideFourByteForms) {
  // GBK text whose pairs look like parts of a four-byte form is read pair by pair.
  EXPECT_EQ(gbkToUtf8Lossy("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(gbkToUtf8Lossy("\x81\x81"
                           "0"
                           "\x81"
                           "0"),
            *gbkToUtf8("\x81\x81") + "0" +
                gbkToUtf8Lossy("\x81"
                               "0"));
  EXPECT_EQ(gbkToUtf8Lossy("x" + fileNameInMessage("\xC3\xB6") + "\xD6\xD0"),
            "x\xC3\xB6\xE4\xB8\xAD");
}

TEST(FileNames, MessagesNameGbkPathsUntilPathsAreTheSystemsBytes) {
  EXPECT_FALSE(pathsAreSystemBytes());
  EXPECT_EQ(pathInMessage("\xD6\xD0.txt"), "\xD6\xD0.txt");
  takePathsAsSystemBytes(true);
  EXPECT_EQ(pathInMessage("\xE4\xB8\xAD.txt"), "\xD6\xD0.txt");
  EXPECT_EQ(pathInMessage("\xD6\xD0.txt"), "\\xD6\\xD0.txt");
  takePathsAsSystemBytes(false);
}

}  // namespace
}  // namespace quorvan::platform
