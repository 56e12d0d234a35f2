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

struct ColumnChoice {
  Text delimiter;
  int32_t column = 0;
  Encoding encoding = Encoding::Gbk;  // of the lines and the delimiter
};

// Reads the delimiter and the column box once the frame is open. An empty delimiter is refused
// with "注意：没有分隔符！"; a column below 1 silently. Either way nothing changes, and `refusal`
// holds how the job ended.
inline std::optional<ColumnChoice> readColumnChoice(Job& job, std::string_view columnBox,
                                                    JobOutcome& refusal) {
  ColumnChoice choice{dataText(job, kDelimiterBoxName), 0, job.store.encoding};
  if (choice.delimiter.empty()) {
    refusal = JobOutcome::refused(noDelimiterMessage());
    return std::nullopt;
  }
  choice.column = integerInBox(job.host, columnBox);
  if (choice.column < 1) {
    refusal = JobOutcome::refusedSilently(badColumnMessage());
    return std::nullopt;
  }
  return choice;
}

// Keeps the working lines whose column value `keeps` accepts and moves the others, in order, to
// a new removedLines (sharing their bytes); the closing message gives the count removed.
// `keeps` only reads: a long list is judged in two halves at once.
template <class Keeps>
JobOutcome removeLinesByColumn(Job& job, const ColumnChoice& choice, Keeps&& keeps) {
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
        const TextView value =
            columnValue(handles[i].view(), choice.delimiter, choice.column, choice.encoding);
        kept[i] = keeps(value) ? 1 : 0;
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
