#include "ops/line_steps.h"

#include <optional>
#include <utility>

#include "core/line_list.h"
#include "ops/column_edit.h"
#include "ops/filter_lines.h"
#include "ops/generate_column.h"
#include "ops/line_removal.h"
#include "ops/mobile_filter.h"
#include "ops/replace_format.h"
#include "ops/strip_characters.h"

namespace quorvan {
namespace {

// A step whose per-line function writes its new text into an arena (the column edits). The
// arena starts afresh once it holds a few blocks: a text is needed only until the next call.
template <class Settings, class Change>
class ArenaStep final : public spill::LineStep {
 public:
  ArenaStep(Settings settings, Change change)
      : settings_(std::move(settings)), change_(change), arena_(std::make_unique<TextArena>()) {}

  std::optional<TextView> apply(TextView line) override {
    if (arena_->bytesHeld() > kArenaBytes) arena_ = std::make_unique<TextArena>();
    return change_(settings_, line, scratch_, *arena_).value_or(line);
  }
  std::unique_ptr<spill::LineStep> twin() const override {
    return std::make_unique<ArenaStep>(settings_, change_);
  }

 private:
  static constexpr size_t kArenaBytes = size_t(4) << 20;
  Settings settings_;
  Change change_;
  ColumnEditScratch scratch_;
  std::unique_ptr<TextArena> arena_;
};

// Whether a step's lines may be passed on two threads: not when each line draws the next
// random numbers, which must be drawn in the lines' order.
enum class LineOrder { Free, Kept };

// A step whose per-line function returns the line or a text in its scratch.
template <class Settings, class Scratch, class Change, LineOrder order>
class ScratchStep final : public spill::LineStep {
 public:
  ScratchStep(Settings settings, Change change) : settings_(std::move(settings)), change_(change) {}

  std::optional<TextView> apply(TextView line) override {
    return change_(settings_, line, scratch_);
  }
  std::unique_ptr<spill::LineStep> twin() const override {
    if (order == LineOrder::Kept) return nullptr;
    return std::make_unique<ScratchStep>(settings_, change_);
  }

 private:
  Settings settings_;
  Change change_;
  Scratch scratch_;
};

// A step that keeps or removes each line as its per-line function says.
template <class Settings, class Keeps>
class RemovingStep final : public spill::LineStep {
 public:
  RemovingStep(Settings settings, Keeps keeps) : settings_(std::move(settings)), keeps_(keeps) {}

  std::optional<TextView> apply(TextView line) override {
    if (keeps_(settings_, line)) return line;
    return std::nullopt;
  }
  std::unique_ptr<spill::LineStep> twin() const override {
    return std::make_unique<RemovingStep>(settings_, keeps_);
  }

 private:
  Settings settings_;
  Keeps keeps_;
};

template <class Settings, class Keeps>
std::unique_ptr<spill::LineStep> removingStep(Settings settings, Keeps keeps) {
  return std::make_unique<RemovingStep<Settings, Keeps>>(std::move(settings), keeps);
}

template <class Settings, class Change>
std::unique_ptr<spill::LineStep> arenaStep(Settings settings, Change change) {
  return std::make_unique<ArenaStep<Settings, Change>>(std::move(settings), change);
}

template <class Scratch, LineOrder order = LineOrder::Free, class Settings, class Change>
std::unique_ptr<spill::LineStep> scratchStep(Settings settings, Change change) {
  return std::make_unique<ScratchStep<Settings, Scratch, Change, order>>(std::move(settings),
                                                                         change);
}

// The operation's settings struct, taken out of the descriptor's holder.
template <class Settings>
Settings take(AnySettings& settings) {
  return std::any_cast<Settings&&>(std::move(settings));
}

}  // namespace

bool removesLines(OperationKind kind) {
  return kind == OperationKind::FilterLines || kind == OperationKind::FilterMobileNumbers;
}

std::unique_ptr<spill::LineStep> makeLineStep(const OperationDescriptor& operation, Job& job,
                                              JobOutcome& refusal) {
  // Read and checked through the descriptor, as the job reads and checks them.
  AnySettings settings = operation.settings.readFrom(job.host, job.store.encoding);
  std::optional<JobOutcome> refused = operation.settings.refusalOf(settings);
  if (!refused && operation.kind == OperationKind::FilterMobileNumbers)
    refused = loadCarrierTable(job, std::any_cast<MobileSettings&>(settings));
  if (refused) {
    refusal = std::move(*refused);
    return nullptr;
  }
  switch (operation.kind) {
    case OperationKind::SwapColumns:
      return arenaStep(take<SwapSettings>(settings),
                       [](auto&... a) { return swapColumnsOfLine(a...); });
    case OperationKind::DeleteColumn:
      return arenaStep(take<DeleteColumnSettings>(settings),
                       [](auto&... a) { return deleteColumnOfLine(a...); });
    case OperationKind::AppendSuffix:
      return arenaStep(take<SuffixSettings>(settings),
                       [](auto&... a) { return appendSuffixOfLine(a...); });
    case OperationKind::ReplaceText:
      return scratchStep<Text>(take<ReplaceSettings>(settings),
                               [](auto&... a) { return replaceInLine(a...); });
    case OperationKind::FormatLines:
      return scratchStep<FormatScratch>(take<FormatSettings>(settings),
                                        [](auto&... a) { return formatLine(a...); });
    case OperationKind::GenerateColumn:
      return scratchStep<Text, LineOrder::Kept>(
          take<GenerateSettings>(settings), [](auto&... a) { return generateColumnOfLine(a...); });
    case OperationKind::StripCharacters:
      return scratchStep<StripScratch>(take<StripSettings>(settings),
                                       [](auto&... a) { return stripLine(a...); });
    case OperationKind::FilterLines:
      return removingStep(take<FilterSettings>(settings),
                          [](auto&... a) { return filterKeepsLine(a...); });
    case OperationKind::FilterMobileNumbers:
      return removingStep(take<MobileSettings>(settings),
                          [](auto&... a) { return mobileFilterKeepsLine(a...); });
    default:
      refusal = JobOutcome::refused(Text());
      return nullptr;
  }
}

JobOutcome lineStepClosing(const OperationDescriptor& operation, int64_t removed) {
  if (removesLines(operation.kind)) return JobOutcome::done(removalMessage(int32_t(removed)));
  return JobOutcome::done();
}

}  // namespace quorvan
