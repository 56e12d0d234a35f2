#include "ops/shuffle_blank.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <utility>

#include "core/numbers.h"
#include "core/progress.h"
#include "core/random.h"
#include "ops/general_panel.h"

namespace quorvan {

int32_t drawPosition(int32_t count) {
  // One 15-bit draw would only reach the first 32,768 positions.
  uint64_t wide = uint64_t(nextRandom());
  wide = (wide << 15) | uint64_t(nextRandom());
  wide = (wide << 15) | uint64_t(nextRandom());
  return int32_t(wide % uint64_t(count)) + 1;
}

void exchangeWithDrawnPartners(LineList& lines, std::atomic<int32_t>& progress) {
  const int32_t n = lines.count();
  const std::span<LineHandle> handles = lines.handles();
  Progress steps(progress, n);
  // The partners are drawn a few steps ahead, in the very order the exchanges use them, so each
  // partner's handle is already on its way from memory when its turn comes: on a long list
  // almost every partner lies outside every cache.
  constexpr int32_t kAhead = 16;
  std::array<int32_t, kAhead> partners{};
  const int32_t drawnFirst = std::min(n, kAhead);
  for (int32_t k = 0; k < drawnFirst; ++k) {
    partners[size_t(k)] = drawPosition(n);
    __builtin_prefetch(&handles[size_t(partners[size_t(k)]) - 1], 1);
  }
  for (int32_t i = 1; i <= n; ++i) {
    int32_t& slot = partners[size_t((i - 1) % kAhead)];
    std::swap(handles[size_t(i) - 1], handles[size_t(slot) - 1]);
    if (i + kAhead <= n) {
      slot = drawPosition(n);
      __builtin_prefetch(&handles[size_t(slot) - 1], 1);
    }
    steps.at(i);
  }
}

JobOutcome ShuffleLines(Job& job) {
  seedRandom();
  exchangeWithDrawnPartners(job.store.workingLines, job.store.progressPercent);
  return JobOutcome::done();
}

BlankLinesSettings readBlankLinesSettings(JobHost& host) {
  const Text countText = host.controlText(kBlankLineCountBox);
  if (countText.empty()) return {};
  return {toInt(countText, Encoding::Gbk)};
}

std::optional<JobOutcome> checkBlankLinesSettings(const BlankLinesSettings& settings) {
  if (!settings.change) return JobOutcome::refusedSilently(gbk("注意：没有行数！"));
  return std::nullopt;
}

JobOutcome AppendBlankLines(Job& job) {
  const BlankLinesSettings settings = readBlankLinesSettings(job.host);
  if (std::optional<JobOutcome> refusal = checkBlankLinesSettings(settings))
    return std::move(*refusal);
  return appendBlankLines(job, settings);
}

JobOutcome appendBlankLines(Job& job, const BlankLinesSettings& settings) {
  job.emptyListView();
  LineList& lines = job.store.workingLines;
  const int64_t n = *settings.change;
  const int64_t newCount = int64_t(lines.count()) + n;
  JobOutcome outcome = JobOutcome::done();
  if (n > 0 && newCount <= LineList::kMaxLines) {
    // Room for every new line comes first: memory runs short, if at all, before any is added.
    lines.reserve(size_t(newCount));
    for (int64_t k = 0; k < n; ++k) lines.append(TextView());
  } else if (n < 0 && newCount >= 0) {
    lines.truncate(int32_t(newCount));
  } else if (n < 0) {
    outcome = JobOutcome::refusedSilently(gbk("注意：要去掉的行数多于现有的行数！"));
  } else if (n > 0) {
    // More lines than a list can count: said, never skipped without a word.
    outcome = JobOutcome::refused(gbk("注意：行数太多，超出了最多 ") +
                                  numberToText(LineList::kMaxLines) + gbk(" 行！"));
  }
  job.host.setItemCount(lines.count());
  return outcome;
}

namespace {

constexpr ControlSpec kBlankControls[] = {
    {"标签30", ControlKind::Label, "行数：", 240, 28, 159, 16},
    {kBlankLineCountBox, ControlKind::Edit, "", 296, 28, 175, 21, Input::Integer},
};
constexpr Panel kBlankPanel{"分组框14", 12, kBlankControls};

constexpr CommandOption kBlankOptions[] = {
    {.name = "N",
     .caption = "行数：",
     .values = {{{kBlankLineCountBox, ValueKind::Integer, "N"}}},
     .required = true},
};

}  // namespace

const OperationDescriptor kShuffleLinesOperation{
    .kind = OperationKind::ShuffleLines,
    .radio = {"单选框19", "打乱顺序", {816, 72, 111, 16}},
    .panel = &kGeneralPanel,
    .command = "shuffle",
    .steps = {.frame = FrameKind::Job, .body = ShuffleLines},
    .spills = true,
    // marks; lines move as handles, in place
    .memory = {.bytes = 4},
};

const OperationDescriptor kAppendBlankLinesOperation{
    .kind = OperationKind::AppendBlankLines,
    .radio = {"单选框15", "加入空行", {568, 72, 111, 16}},
    .panel = &kBlankPanel,
    .command = "blank",
    .steps = {.frame = FrameKind::None, .list = ListOnOpen::Keep, .body = AppendBlankLines},
    .options = kBlankOptions,
    .settings =
        settingsReader<BlankLinesSettings, readBlankLinesSettings, checkBlankLinesSettings>(),
    .spills = true,
    // a second array of handles
    .memory = {.handles = 1},
};

}  // namespace quorvan
