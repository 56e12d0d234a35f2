// A signal that comes while the batch tool publishes its files: the exit status says what the
// files hold.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/cli/signal_at_rename.h"
#include "tests/support/files.h"

namespace quorvan {
namespace {

using testing::exitStatusWithSignalAtRename;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// SIGTERM right after the removed lines' file (rename 1) and after the result (rename 2) took
// their places: the files hold the run's lines, so the run finishes with 0.
TEST(BatchPublishing, ASignalAtAPublishingRenameFinishesTheRun) {
  for (int at : {1, 2}) {
    SCOPED_TRACE(at);
    TempDir dir;
    writeFile(dir.file("in.txt"), "a\r\nb\r\na\r\n");
    writeFile(dir.file("out.txt"), "old out\r\n");
    writeFile(dir.file("removed.txt"), "old removed\r\n");
    EXPECT_EQ(exitStatusWithSignalAtRename(
                  at, {"dedupe", "-q", dir.file("in.txt"), "-o", dir.file("out.txt"), "--removed",
                       dir.file("removed.txt")}),
              0);
    EXPECT_EQ(readFile(dir.file("out.txt")), "a\r\nb\r\n");
    EXPECT_EQ(readFile(dir.file("removed.txt")), "a\r\n");
  }
}

// A chain ending in split with --removed: the parts take their places inside the split step,
// the removed lines' file after it. A signal at any rename leaves either every file new and
// status 0, or every file old and the status of the signal.
TEST(BatchPublishing, ASignalWhileSplitPublishesLeavesAllOrNothing) {
  for (int at = 1; at <= 6; ++at) {
    SCOPED_TRACE(at);
    TempDir dir;
    writeFile(dir.file("in.txt"), "a\r\nb\r\na\r\nc\r\n");
    for (const char* name : {"1_in.txt", "2_in.txt", "removed.txt"})
      writeFile(dir.file(name), "old\r\n");
    const int status = exitStatusWithSignalAtRename(
        at, {"-q", "dedupe", "then", "split", "2", dir.file(""), dir.file("in.txt"), "--removed",
             dir.file("removed.txt")});
    const std::vector<std::string> files = {readFile(dir.file("1_in.txt")),
                                            readFile(dir.file("2_in.txt")),
                                            readFile(dir.file("removed.txt"))};
    if (status == 0) {
      EXPECT_EQ(files, (std::vector<std::string>{"a\r\n", "b\r\nc\r\n", "a\r\n"}));
    } else {
      EXPECT_EQ(status, 128 + SIGTERM);
      EXPECT_EQ(files, (std::vector<std::string>{"old\r\n", "old\r\n", "old\r\n"}));
    }
  }
}

}  // namespace
}  // namespace quorvan
