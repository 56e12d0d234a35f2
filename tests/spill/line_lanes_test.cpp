// A chain's lines passed on two lanes: the outputs, their order and the counts are those of
// the chain passing every line itself, and a failing output or step ends the run at the same
// line.
#include "spill/line_lanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace quorvan::spill {
namespace {

using Lines = std::vector<std::pair<std::string, bool>>;  // text, removed

// Removes the lines whose number ends in 3, and doubles the text of those ending in 5 (its
// result lives in the step's scratch); throws bad_alloc on the line `failOn`.
class Step final : public LineStep {
 public:
  explicit Step(std::string failOn = "") : failOn_(std::move(failOn)) {}
  std::optional<TextView> apply(TextView line) override {
    if (line == failOn_) throw std::bad_alloc();
    if (line.ends_with('3')) return std::nullopt;
    if (!line.ends_with('5')) return line;
    scratch_.assign(line).append(line);
    return TextView(scratch_);
  }
  std::unique_ptr<LineStep> twin() const override { return std::make_unique<Step>(failOn_); }

 private:
  std::string failOn_;
  std::string scratch_;
};

class InOrderStep final : public LineStep {
 public:
  std::optional<TextView> apply(TextView line) override { return line; }
};

// Both outputs into one list, so that their interleaving shows; fails at line `failAt`.
struct Sink {
  Lines lines;
  size_t failAt = SIZE_MAX;
  struct Output final : LineOutput {
    Sink* sink;
    bool removed;
    Output(Sink* s, bool r) : sink(s), removed(r) {}
    bool begin(bool) override { return true; }
    bool line(TextView text) override {
      if (sink->lines.size() == sink->failAt) return false;
      sink->lines.emplace_back(std::string(text), removed);
      return true;
    }
  };
  Output kept{this, false};
  Output removed{this, true};
};

std::vector<std::string> numbers(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back(std::to_string(i) + std::string(size_t(i % 7), 'x') + std::to_string(i % 10));
  return lines;
}

struct Passed {
  Lines lines;
  LineChain::Failure failure;
  size_t failedStep;
  std::vector<int64_t> removed, reached;
};

// The lines through two steps, each removing; the removed lines are the second's.
Passed run(const std::vector<std::string>& input, bool onLanes, size_t failAt = SIZE_MAX,
           const std::string& failOn = "") {
  Step first, second(failOn);
  Sink sink;
  sink.failAt = failAt;
  LineChain chain({&first, &second}, 1, &sink.kept, &sink.removed);
  std::unique_ptr<LineLanes> lanes = onLanes ? LineLanes::start(chain) : nullptr;
  EXPECT_EQ(lanes != nullptr, onLanes);
  for (const std::string& line : input) {
    if (!(lanes ? lanes->pass(line) : chain.pass(line, 0))) break;
  }
  if (lanes) lanes->finish();
  return {sink.lines, chain.failed(), chain.failedStep(), chain.removed(), chain.reached()};
}

TEST(LineLanes, GiveTheChainsOwnLinesCountsAndOrder) {
  for (const int count : {0, 1, 16383, 16384, 16385, 200000}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> input = numbers(count);
    const Passed want = run(input, false);
    const Passed got = run(input, true);
    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.removed, want.removed);
    EXPECT_EQ(got.reached, want.reached);
    EXPECT_EQ(got.failure, LineChain::Failure::None);
  }
  // One line longer than a batch between short ones.
  std::vector<std::string> input = numbers(1000);
  input[500] = std::string(size_t(1) << 20, 'y') + "5";
  EXPECT_EQ(run(input, true).lines, run(input, false).lines);
  // Lines that the step makes longer, so that each batch writes part of its lines early.
  std::vector<std::string> longer = numbers(100000);
  for (std::string& line : longer) line += std::string(100, 'z') + "5";
  EXPECT_EQ(run(longer, true).lines, run(longer, false).lines);
  EXPECT_EQ(run(longer, true, 54321).lines, run(longer, false, 54321).lines);
}

TEST(LineLanes, EndWhereTheChainEndsOnAFailure) {
  const std::vector<std::string> input = numbers(100000);
  // An output that fails on its 70,001st line: the lines before went out, in order.
  const Passed outputFailed = run(input, true, 70000);
  EXPECT_EQ(outputFailed.failure, LineChain::Failure::Output);
  EXPECT_EQ(outputFailed.lines, run(input, false, 70000).lines);
  // A step out of memory on a line: the lines before it went out, and the step is named.
  const Passed want = run(input, false, SIZE_MAX, input[81234]);
  const Passed got = run(input, true, SIZE_MAX, input[81234]);
  EXPECT_EQ(got.failure, LineChain::Failure::OutOfMemory);
  EXPECT_EQ(got.failedStep, 1u);
  EXPECT_EQ(got.lines, want.lines);
}

TEST(LineLanes, AreNotStartedForAStepWhoseLinesMustComeInOrder) {
  Step first;
  InOrderStep second;
  Sink sink;
  LineChain chain({&first, &second}, 0, &sink.kept, nullptr);
  EXPECT_EQ(LineLanes::start(chain), nullptr);
}

}  // namespace
}  // namespace quorvan::spill
