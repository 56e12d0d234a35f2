#pragma once
// Shuffle and blank lines: "打乱顺序", "加入空行".
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/line_list.h"
#include "core/operation_descriptor.h"

namespace quorvan {

// The "行数：" box of the blank lines panel.
inline constexpr std::string_view kBlankLineCountBox = "编辑框31";

// A position in 1 ... count drawn from the calling thread's generator, from the whole range
// however long it is: three 15-bit draws make one 45-bit value. count >= 1.
int32_t drawPosition(int32_t count);

// Exchanges each line i = 1 ... N in turn with the line at drawPosition(N), drawing from the
// calling thread's generator as it stands. Progress runs to 100.
void exchangeWithDrawnPartners(LineList& lines, std::atomic<int32_t>& progress);

// Job body: exchanges each line i = 1 ... N in turn with a line drawn from the whole list,
// after seeding the generator from the clock.
JobOutcome ShuffleLines(Job& job);

// The "行数：" box as toInt reads it: empty lines to add, or last lines to drop when negative;
// nothing when the box is empty.
struct BlankLinesSettings {
  std::optional<int64_t> change;
};
BlankLinesSettings readBlankLinesSettings(JobHost& host);
// An empty box is refused without a word ("注意：没有行数！"), nothing changed.
std::optional<JobOutcome> checkBlankLinesSettings(const BlankLinesSettings& settings);

// Appends the empty lines or drops the last lines, for settings that passed their check. A
// count that cannot be honoured (more lines to drop than there are, more lines than a list
// holds, no memory) keeps the lines as they are.
JobOutcome appendBlankLines(Job& job, const BlankLinesSettings& settings);
// Runs on the window thread without a frame: the settings read and checked, then the change.
JobOutcome AppendBlankLines(Job& job);

extern const OperationDescriptor kShuffleLinesOperation;
extern const OperationDescriptor kAppendBlankLinesOperation;

}  // namespace quorvan
