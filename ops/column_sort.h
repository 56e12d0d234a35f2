#pragma once
// Column sort: "列排序".
#include <cstdint>
#include <optional>
#include <vector>

#include "core/operation_descriptor.h"
#include "core/shell_sort.h"

namespace quorvan {

// Form names of the column sort panel.
inline constexpr std::string_view kColumnSortColumnBox = "编辑框33";
inline constexpr std::string_view kColumnSortDescendingBox = "选择框19";
inline constexpr std::string_view kColumnSortNumericBox = "选择框24";

// The settings, converted once: the delimiter in the lines' encoding, the column as its box
// reads it. Nothing is judged here; checkColumnSortSettings does that.
struct ColumnSortSettings {
  Text delimiter;
  int32_t column = 0;
  bool descending = false;
  bool numeric = false;               // keys read as numbers (toNumber), else compared as texts
  Encoding encoding = Encoding::Gbk;  // of the lines and the delimiter
};

// The settings as the panel holds them.
ColumnSortSettings readColumnSortSettings(JobHost& host, Encoding encoding);

// No delimiter or a column below 1: "注意：没有分隔符或列位置错误！"; checked before the frame
// opens, so a refusal leaves the window as it was.
std::optional<JobOutcome> checkColumnSortSettings(const ColumnSortSettings& settings);

// 1 when a is greater than b by more than the tolerance, 0 within it, -1 otherwise.
int32_t compareNumbers(double a, double b);

// One column sort in progress. The keys stay parallel to state.store.workingLines: position i
// of both always belongs to the same line. In text mode textKeys holds views of each line's
// column (into the lines' own bytes, which the sort only moves by handle); in numeric mode
// numberKeys holds each key read once with toNumber. The pivot slots are empty (0) before and
// after each insertion step.
struct ColumnSortWork {
  ColumnSortWork(EngineState& state, bool numeric) : state(state), numeric(numeric) {}

  EngineState& state;
  bool numeric;
  std::vector<TextView> textKeys;
  std::vector<double> numberKeys;
  TextView textPivot;
  double numberPivot = 0;
  LineHandle linePivot;
};

// The sort callback of the column sort: counts the call, sets progress to
// ((calls / 30) / count) x 50 + 50, moves keys and lines together, and compares only keys.
int32_t columnSortCallback(ColumnSortWork& work, SortRequest request, int32_t index,
                           int32_t source);

// Lists this long or longer are sorted the fast way when no two keys are equal, and otherwise
// into the engine's order found from the keys' ranks (core/shell_order.h); shorter lists go
// through columnSortCallback call by call (same bytes either way; only the progress trace
// differs).
inline constexpr int32_t kFastColumnSortFrom = 4096;

// The working lines of `state` sorted by their column, for settings that passed their check.
JobOutcome sortLinesByColumn(EngineState& state, const ColumnSortSettings& settings);

// The job: the settings read, then the lines sorted (the check runs before the frame).
JobOutcome SortByColumn(Job& job);

extern const OperationDescriptor kSortByColumnOperation;

}  // namespace quorvan
