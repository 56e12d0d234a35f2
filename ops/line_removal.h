#pragma once
// What the operations that remove lines by a rule on one column share.
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/job.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/text.h"
#include "core/two_halves.h"

namespace quorvan {

// "处理完成！被剔除的数据行数：" followed by the count (GBK).
inline Text removalMessage(int32_t removedCount) {
  return gbk("处理完成！被剔除的数据行数：") + numberToText(removedCount);
}

// The check the operations that judge one column share: an empty delimiter is refused with
// "注意：没有分隔符！", a column below 1 silently; either way nothing changes.
inline std::optional<JobOutcome> checkColumnChoice(const Text& delimiter, int32_t column) {
  if (delimiter.empty()) return JobOutcome::refused(noDelimiterMessage());
  if (column < 1) return JobOutcome::refusedSilently(badColumnMessage());
  return std::nullopt;
}

// Keeps the working lines that `keepsLine` accepts and moves the others, in order, to a new
// removedLines (sharing their bytes); the closing message gives the count removed.
// `keepsLine` only reads: a long list is judged in two halves at once.
template <class KeepsLine>
JobOutcome removeLinesWhere(Job& job, KeepsLine&& keepsLine) {
  job.emptyListView();
  LineList& lines = job.store.workingLines;
  const int32_t n = lines.count();
  // The removed lines are taken out as shared handles and the kept ones close up in place, so
  // the job never holds a second full list of handles.
  // Memory runs short, if at all, before any line has moved: the lines stay as they were.
  JobOutcome closing;
  {
    std::vector<uint8_t> kept(static_cast<size_t>(n));
    std::atomic<size_t> removing{0};
    const std::span<const LineHandle> handles = lines.handles();
    onTwoHalves(size_t(n), [&](size_t first, size_t last, int half) {
      // Only the first half reports progress, as if its pace were the whole list's (the halves
      // keep much the same pace); a short list is all one half, line for line as before.
      Progress progress(job.store.progressPercent, double(last - first));
      size_t removedHere = 0;
      for (size_t i = first; i < last; ++i) {
        kept[i] = keepsLine(handles[i].view()) ? 1 : 0;
        removedHere += 1 - kept[i];
        if (half == 0) progress.at(double(i - first) + 1);
      }
      removing += removedHere;
    });
    if (n > 0) job.store.setProgress(100);
    // The closing message is made before the lines change: after that nothing allocates.
    closing = JobOutcome::done(removalMessage(int32_t(removing.load())));
    LineList removed;
    lines.moveLinesTo(removed, removing, [&kept](size_t index) { return kept[index] == 0; });
    job.store.removedLines = std::move(removed);
  }
  return closing;
}

}  // namespace quorvan
