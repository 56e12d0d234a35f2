#include "ops/mobile_filter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/job_runner.h"
#include "ops/carrier_table_file.h"
#include "tests/support/files.h"
#include "tests/support/memory_limit.h"
#include "tests/support/recording_host.h"

namespace quorvan {
namespace {

using testing::linesOf;
using testing::makeLines;
using testing::RecordingHost;
using testing::TempDir;
using testing::writeFile;

using Lines = std::vector<std::string>;
using K = CarrierKind;

// The program's first 45 segments keep their carriers in the table of today (which adds more,
// see carrier_table_test.cpp).
TEST(ClassifyMobileNumber, EveryPrefixOfTheThreeTables) {
  const std::map<std::string, CarrierKind> prefixes = {
      {"134", K::ChinaMobile},  {"135", K::ChinaMobile},  {"136", K::ChinaMobile},
      {"137", K::ChinaMobile},  {"138", K::ChinaMobile},  {"139", K::ChinaMobile},
      {"147", K::ChinaMobile},  {"148", K::ChinaMobile},  {"150", K::ChinaMobile},
      {"151", K::ChinaMobile},  {"152", K::ChinaMobile},  {"157", K::ChinaMobile},
      {"158", K::ChinaMobile},  {"159", K::ChinaMobile},  {"172", K::ChinaMobile},
      {"178", K::ChinaMobile},  {"182", K::ChinaMobile},  {"183", K::ChinaMobile},
      {"184", K::ChinaMobile},  {"187", K::ChinaMobile},  {"188", K::ChinaMobile},
      {"198", K::ChinaMobile},  {"130", K::ChinaUnicom},  {"131", K::ChinaUnicom},
      {"132", K::ChinaUnicom},  {"145", K::ChinaUnicom},  {"146", K::ChinaUnicom},
      {"155", K::ChinaUnicom},  {"156", K::ChinaUnicom},  {"166", K::ChinaUnicom},
      {"171", K::ChinaUnicom},  {"175", K::ChinaUnicom},  {"176", K::ChinaUnicom},
      {"185", K::ChinaUnicom},  {"186", K::ChinaUnicom},  {"133", K::ChinaTelecom},
      {"149", K::ChinaTelecom}, {"153", K::ChinaTelecom}, {"173", K::ChinaTelecom},
      {"174", K::ChinaTelecom}, {"177", K::ChinaTelecom}, {"180", K::ChinaTelecom},
      {"181", K::ChinaTelecom}, {"189", K::ChinaTelecom}, {"199", K::ChinaTelecom},
  };
  ASSERT_EQ(prefixes.size(), 45u);
  for (const auto& [prefix, carrier] : prefixes) {
    for (const char* rest : {"00000000", "12345678", "99999999"})
      EXPECT_EQ(classifyMobileNumber(prefix + rest), carrier) << prefix;
  }
}

TEST(ClassifyMobileNumber, OnlyElevenAsciiDigitsAreNumbers) {
  const std::vector<std::pair<std::string, CarrierKind>> cases = {
      {"13800138000", K::ChinaMobile},
      {"1380013800", K::NotMobileNumber},    // ten digits
      {"138001380001", K::NotMobileNumber},  // twelve digits
      {"1380013800a", K::NotMobileNumber},
      {"138 0013800", K::NotMobileNumber},
      {"", K::NotMobileNumber},
      {"           ", K::NotMobileNumber},
      // Full-width digits are not digits here: A3 B1 A3 B3 ... is not 11 bytes of digits.
      {"\xA3\xB1\xA3\xB3\xA3\xB8\xA3\xB0\xA3\xB0\xA3\xB1\xA3\xB3\xA3\xB8\xA3\xB0\xA3\xB0\xA3\xB0",
       K::NotMobileNumber},
      {"01234567890", K::OtherCarrier},
      {"21234567890", K::OtherCarrier},
  };
  for (const auto& [value, kind] : cases) EXPECT_EQ(classifyMobileNumber(value), kind) << value;
}

TEST(IsAllDigits, ByteByByte) {
  EXPECT_TRUE(isAllDigits(""));
  EXPECT_TRUE(isAllDigits("0123456789"));
  EXPECT_FALSE(isAllDigits("12a"));
  EXPECT_FALSE(isAllDigits(" 1"));
  EXPECT_FALSE(isAllDigits("\xA3\xB1"));  // full-width 1
}

class MobileFilterJob : public ::testing::Test {
 protected:
  void SetUp() override {
    host.setText("编辑框1", ",");
    host.setText("编辑框25", "2");
  }
  void run(const Lines& lines) {
    state.store.workingLines = makeLines(lines);
    state.store.removedLines = makeLines({"old"});
    host.clearCalls();
    Job job(state, host);
    runJob(job, kFilterMobileNumbersOperation.steps);
  }
  Lines kept() const { return linesOf(state.store.workingLines); }
  Lines removed() const { return linesOf(state.store.removedLines); }

  EngineState state;
  RecordingHost host;
};

// A: China Mobile, B: Unicom, C: Telecom, D: another carrier, plus values that are no numbers.
const Lines kMixed = {
    "a,13800138000",    // mobile
    "b, 13000000000 ",  // unicom, ASCII spaces around
    "c,\xA1\xA1"
    "13300000000",    // telecom, a full-width space before
    "d,01234567890",  // other
    "e,1380013800",   // ten digits
    "f",              // no column 2
};

// The function the list and a stream both run, in both modes, on the lines above.
TEST(MobileFilterKeepsLine, JudgesTheColumnOfTheLine) {
  RecordingHost host;
  host.setText("编辑框1", ",");
  host.setText("编辑框25", "2");
  host.setChecked("选择框12", true);
  host.setChecked("选择框14", true);
  host.setText("编辑框35", "130,0123");
  MobileSettings carriers = readMobileSettings(host, Encoding::Gbk);
  EXPECT_FALSE(checkMobileSettings(carriers));
  host.setChecked("选择框23", true);
  const MobileSettings custom = readMobileSettings(host, Encoding::Gbk);
  const std::vector<std::pair<bool, bool>> kept = {
      // carrier mode (mobile, telecom), custom mode (130, 0123)
      {true, false}, {false, false}, {true, false}, {false, true}, {false, false}, {false, false},
  };
  for (size_t i = 0; i < kMixed.size(); ++i) {
    EXPECT_EQ(mobileFilterKeepsLine(carriers, kMixed[i]), kept[i].first) << kMixed[i];
    EXPECT_EQ(mobileFilterKeepsLine(custom, kMixed[i]), kept[i].second) << kMixed[i];
  }
  host.setText("编辑框25", "0");
  EXPECT_TRUE(checkMobileSettings(readMobileSettings(host, Encoding::Gbk)));
}

TEST_F(MobileFilterJob, CarrierModeKeepsTickedCarriersOnly) {
  struct Case {
    std::vector<const char*> ticked;
    Lines kept;
  };
  const std::vector<Case> cases = {
      {{"选择框12"}, {kMixed[0]}},
      {{"选择框13"}, {kMixed[1]}},
      {{"选择框14"}, {kMixed[2]}},
      {{"选择框15"}, {kMixed[3]}},
      {{"选择框12", "选择框13", "选择框14", "选择框15"},
       {kMixed[0], kMixed[1], kMixed[2], kMixed[3]}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    for (const char* box : {"选择框12", "选择框13", "选择框14", "选择框15"})
      host.setChecked(box, false);
    for (const char* box : c.ticked) host.setChecked(box, true);
    run(kMixed);
    // Lines are stored unchanged, spaces included; the rest go to removedLines in order.
    EXPECT_EQ(kept(), c.kept);
    Lines expectedRemoved;
    for (const auto& line : kMixed) {
      if (std::find(c.kept.begin(), c.kept.end(), line) == c.kept.end())
        expectedRemoved.push_back(line);
    }
    EXPECT_EQ(removed(), expectedRemoved);
    EXPECT_EQ(host.lastMessage(),
              "处理完成！被剔除的数据行数：" + std::to_string(expectedRemoved.size()));
  }
}

TEST_F(MobileFilterJob, CustomModeMatchesUntrimmedPrefixes) {
  host.setChecked("选择框23", true);
  host.setChecked("选择框12", true);  // ignored in custom mode
  const Lines lines = {"a,134abc", "b, 13400000000", "c,13512345678", "d,13812345678", "e"};
  struct Case {
    const char* prefixes;
    Lines kept;
  };
  const std::vector<Case> cases = {
      {"134,135", {"a,134abc", "c,13512345678"}},
      {"134,", {"a,134abc"}},  // a trailing comma adds no item
      {"", {}},                // no item at all
      {",134", lines},         // an empty item begins every value
      {"134,,135", lines},
      {"13512345678999", {}},  // longer than every value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefixes);
    host.setText("编辑框35", c.prefixes);
    run(lines);
    EXPECT_EQ(kept(), c.kept);
    EXPECT_EQ(state.store.workingLines.count() + state.store.removedLines.count(), 5);
  }
}

TEST_F(MobileFilterJob, KeptAndRemovedLinesShareBytes) {
  host.setChecked("选择框12", true);
  state.store.workingLines = makeLines({"x,13800138000", "y,1"});
  const char* keptBytes = state.store.workingLines.at(1).data();
  const char* removedBytes = state.store.workingLines.at(2).data();
  Job job(state, host);
  runJob(job, kFilterMobileNumbersOperation.steps);
  EXPECT_EQ(state.store.workingLines.at(1).data(), keptBytes);
  EXPECT_EQ(state.store.removedLines.at(1).data(), removedBytes);
}

// A list long enough to be judged in two halves at once gives the lines and order of the short
// one, repeated.
TEST_F(MobileFilterJob, LongListsJudgedInTwoHalvesKeepEveryLineInOrder) {
  host.setChecked("选择框12", true);
  host.setChecked("选择框14", true);
  run(kMixed);
  const Lines shortKept = kept();
  const Lines shortRemoved = removed();
  constexpr size_t kRepeats = 30000;  // 180,000 lines
  Lines lines;
  for (size_t r = 0; r < kRepeats; ++r) lines.insert(lines.end(), kMixed.begin(), kMixed.end());
  run(lines);
  ASSERT_EQ(kept().size(), kRepeats * shortKept.size());
  ASSERT_EQ(removed().size(), kRepeats * shortRemoved.size());
  const Lines keptLines = kept();
  const Lines removedLines = removed();
  for (size_t i = 0; i < keptLines.size(); ++i)
    ASSERT_EQ(keptLines[i], shortKept[i % shortKept.size()]) << i;
  for (size_t i = 0; i < removedLines.size(); ++i)
    ASSERT_EQ(removedLines[i], shortRemoved[i % shortRemoved.size()]) << i;
  EXPECT_EQ(state.store.progress(), 100);
  EXPECT_EQ(host.lastMessage(),
            "处理完成！被剔除的数据行数：" + std::to_string(removedLines.size()));
}

// No room for the list of removed lines (nor for a second thread): nothing moves, and the
// user is told.
TEST(MobileFilterDeathTest, OutOfMemoryChangesNothing) {
  if (testing::kSanitized) GTEST_SKIP() << "address-space limit under a sanitizer";
  auto runsOutSafely = [] {
    EngineState state;
    state.store.workingLines = makeLines(Lines(1000000, "a,13800138000"));
    state.store.removedLines = makeLines({"kept"});
    RecordingHost host;
    host.setText("编辑框1", ",");
    host.setText("编辑框25", "2");
    host.showMessage(gbk("warm-up"), MessageIcon::Information);  // opens the converter
    if (!testing::limitAddressSpaceToCurrentPlus(4u << 20)) return false;
    Job job(state, host);
    runJob(job, kFilterMobileNumbersOperation.steps);  // no box ticked: every line would be removed
    return state.store.workingLines.count() == 1000000 &&
           linesOf(state.store.removedLines) == Lines{"kept"} &&
           host.lastMessage() == "注意：内存不足，数据未改变！";
  };
  EXPECT_EXIT(std::_Exit(runsOutSafely() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(MobileFilterJob, RefusalsChangeNothing) {
  host.setChecked("选择框12", true);
  host.setText("编辑框1", "");
  run({"a,13800138000", "b"});
  EXPECT_EQ(host.messages(), (Lines{"注意：没有分隔符！"}));
  EXPECT_EQ(host.calls("showMessage"), (Lines{"showMessage error 注意：没有分隔符！"}));
  EXPECT_EQ(kept(), (Lines{"a,13800138000", "b"}));
  EXPECT_EQ(removed(), (Lines{"old"}));

  host.setText("编辑框1", ",");
  for (const char* column : {"", "0", "-1", "x"}) {
    host.setText("编辑框25", column);
    run({"a,13800138000", "b"});
    EXPECT_TRUE(host.messages().empty());
    EXPECT_TRUE(host.calls("clearItems").empty());
    EXPECT_EQ(kept(), (Lines{"a,13800138000", "b"}));
    EXPECT_EQ(removed(), (Lines{"old"}));
  }
}

// The table in force: the file the batch tool names, else carriers.txt in the data folder,
// else the built-in one; the page's label says which.
TEST_F(MobileFilterJob, TheCarrierTableInForceDecides) {
  TempDir dir;
  writeFile(dir.file("mine.txt"), "138,移动\n");
  const std::string folder = dir.file("data");
  std::filesystem::create_directory(folder);
  host.setChecked("选择框12", true);
  const Lines lines = {"a,13800138000", "b,19500000000"};
  struct Case {
    std::string dataFile;  // carriers.txt in the data folder (GBK); none when empty
    std::string given;     // the batch tool's --carrier-table
    Lines kept;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"", "", lines, "号段表：内置（工信部，截至2023年3月底）"},
      {gbk("195,移动\r\n"), "", {"b,19500000000"}, "号段表：用户文件 carriers.txt"},
      {gbk("195,移动\r\n"), dir.file("mine.txt"), {"a,13800138000"}, "号段表：用户文件 mine.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(folder + "/carriers.txt");
    if (!c.dataFile.empty()) writeFile(folder + "/carriers.txt", c.dataFile);
    host.setUserDataFolder(folder);
    host.setText(kCarrierTableSetting, c.given);
    run(lines);
    EXPECT_EQ(kept(), c.kept);
    EXPECT_EQ(host.calls("setControlText"),
              (Lines{"setControlText " + std::string(kCarrierTableLabel) + " " + c.label}));
  }
}

TEST_F(MobileFilterJob, ABadCarrierTableChangesNothing) {
  TempDir dir;
  writeFile(dir.file("carriers.txt"), "195,移动\n196,unicom\n");
  host.setChecked("选择框12", true);
  struct Case {
    std::string given;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "注意：号段表有误，数据未改变！\n" + dir.file("carriers.txt") +
               " 第 2 行：“unicom”不是运营商：只能是移动、联通、电信或其他"},
      {dir.file("missing.txt"),
       "注意：无法读取文件：" + dir.file("missing.txt") + "\n"},  // then the system's reason
  };
  for (const auto& c : cases) {
    host.setUserDataFolder(dir.path());
    host.setText(kCarrierTableSetting, c.given);
    run({"a,13800138000", "b"});
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].substr(0, c.message.size()), c.message);
    EXPECT_TRUE(host.calls("clearItems").empty());
    EXPECT_EQ(kept(), (Lines{"a,13800138000", "b"}));
    EXPECT_EQ(removed(), (Lines{"old"}));
  }
  // Custom mode looks at no carrier: the table is not read.
  host.setText(kCarrierTableSetting, "");
  host.setChecked("选择框23", true);
  host.setText("编辑框35", "138");
  run({"a,13800138000", "b"});
  EXPECT_EQ(kept(), (Lines{"a,13800138000"}));
}

}  // namespace
}  // namespace quorvan
