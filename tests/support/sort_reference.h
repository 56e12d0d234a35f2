#pragma once
// The line sort step by step, as the engine's Shell sort drives it call by call: the reference
// that the fast whole-line sort (sortTexts) is checked against in tests, fuzz targets and
// benchmarks. Header only, so that fuzz targets and benchmarks built without the tests can use it.
#include "core/compare_text.h"
#include "core/engine_state.h"
#include "core/numbers.h"
#include "core/shell_sort.h"

namespace quorvan::testing {

// The sort callback over state.store.workingLines: counts the call, sets the progress from
// the call counter and state.sort.count, and exchanges handles with the pivot slot
// state.sort.pivot; ComparePivot compares the pivot with line `index` by compareText.
inline int32_t sortLinesCallback(EngineState& state, SortRequest request, int32_t index,
                                 int32_t source) {
  SortState& sort = state.sort;
  ++sort.calls;
  state.store.setProgress(integerPart(double(sort.calls) / 30.0 / double(sort.count) * 100.0));
  LineList& lines = state.store.workingLines;
  switch (request) {
    case SortRequest::SaveToPivot:
    case SortRequest::StorePivot:
      lines.exchangeWith(index, sort.pivot);
      return 0;
    case SortRequest::MoveElement:
      lines.exchange(index, source);
      return 0;
    case SortRequest::ComparePivot:
      return compareText(sort.pivot, lines.at(index));
  }
  return 0;
}

// Sorts workingLines through shellSort and sortLinesCallback (sets count and calls first).
inline void sortWorkingLines(EngineState& state, bool descending) {
  state.sort.count = state.store.workingLines.count();
  state.sort.calls = 0;
  shellSort(
      state.sort.count,
      [&state](SortRequest request, int32_t index, int32_t source) {
        return sortLinesCallback(state, request, index, source);
      },
      descending);
}

}  // namespace quorvan::testing
