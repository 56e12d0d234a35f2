#include "ops/column_edit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/columns.h"
#include "core/job_frame.h"
#include "core/numbers.h"
#include "core/text_primitives.h"
#include "ops/line_rewrite.h"

namespace quorvan {
namespace {

// Ends a job whose settings were refused: nothing changed, the message (if the window gives
// one) after the controls are usable again.
JobOutcome refuse(Job& job, JobOutcome refusal) {
  closeJobFrame(job);
  return announce(job, std::move(refusal));
}

// The columns joined by the delimiter (as joinColumns joins them), written straight into the
// arena.
TextView storeJoined(std::span<const TextView> columns, TextView delimiter, TextArena& arena) {
  if (columns.empty()) return {};
  size_t size = delimiter.size() * (columns.size() - 1);
  for (TextView column : columns) size += column.size();
  if (size == 0) return {};
  char* const first = arena.claim(size);
  char* out = first;
  for (size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) out = std::copy(delimiter.begin(), delimiter.end(), out);
    out = std::copy(columns[k].begin(), columns[k].end(), out);
  }
  return TextView(first, size);
}

// Runs an edit from `makeEdit()` on the column list of every line (one edit per thread, so each
// keeps its own buffers); a line is joined again only when the edit reports that it changed the
// list.
// An edit makes a line longer by at most `growth` bytes (joining drops delimiters, never adds).
template <class MakeEdit>
JobOutcome editColumns(Job& job, TextView delimiter, size_t growth, MakeEdit makeEdit) {
  job.host.clearItems();
  rewriteLinesInParallel(job.store, growth, [&] {
    return [delimiter, edit = makeEdit(), columns = std::vector<TextView>()](
               TextView line, TextArena& arena) mutable -> std::optional<TextView> {
      splitViewsInto(line, delimiter, columns);
      if (!edit(columns)) return std::nullopt;
      return storeJoined(columns, delimiter, arena);
    };
  });
  closeJobFrame(job);
  return JobOutcome::done();
}

int32_t columnNumber(Job& job, std::string_view box) { return toInt(job.host.controlText(box)); }

}  // namespace

JobOutcome SwapColumns(Job& job) {
  openJobFrame(job, false);
  const Text delimiter = job.host.controlText(kDelimiterBoxName);
  const int32_t a = columnNumber(job, kSwapFirstColumnBox);
  const int32_t b = columnNumber(job, kSwapSecondColumnBox);
  if (delimiter.empty()) return refuse(job, JobOutcome::refused(noDelimiterMessage()));
  if (a < 1 || b < 1) return refuse(job, JobOutcome::refusedSilently(badColumnMessage()));
  if (a == b) return refuse(job, JobOutcome::refusedSilently(gbk("注意：两个列位置相同！")));
  const size_t needed = size_t(std::max(a, b));
  return editColumns(job, delimiter, 0, [&] {
    return [needed, a, b](std::vector<TextView>& columns) {
      if (columns.size() < needed) return false;
      std::swap(columns[size_t(a) - 1], columns[size_t(b) - 1]);
      return true;
    };
  });
}

JobOutcome DeleteColumn(Job& job) {
  openJobFrame(job, false);
  const Text delimiter = job.host.controlText(kDelimiterBoxName);
  const int32_t a = columnNumber(job, kDeleteColumnBox);
  if (delimiter.empty()) return refuse(job, JobOutcome::refused(noDelimiterMessage()));
  if (a < 1) return refuse(job, JobOutcome::refusedSilently(badColumnMessage()));
  return editColumns(job, delimiter, 0, [&] {
    return [a](std::vector<TextView>& columns) {
      // A line of one column keeps it: deleting would leave nothing of the record.
      if (columns.size() < size_t(a) || columns.size() == 1) return false;
      columns.erase(columns.begin() + (a - 1));
      return true;
    };
  });
}

JobOutcome AppendSuffix(Job& job) {
  openJobFrame(job, false);
  const Text delimiter = job.host.controlText(kDelimiterBoxName);
  const int32_t a = columnNumber(job, kSuffixColumnBox);
  const Text suffix = job.host.controlText(kSuffixTextBox);
  if (delimiter.empty() || suffix.empty())
    return refuse(job, JobOutcome::refused(noDelimiterOrSuffixMessage()));
  if (a < 1) return refuse(job, JobOutcome::refusedSilently(badColumnMessage()));
  return editColumns(job, delimiter, suffix.size(), [&] {
    return [a, &suffix, extended = Text()](std::vector<TextView>& columns) mutable {
      if (columns.size() < size_t(a)) return false;
      TextView& column = columns[size_t(a) - 1];
      extended.assign(column).append(suffix);
      column = extended;
      return true;
    };
  });
}

}  // namespace quorvan
