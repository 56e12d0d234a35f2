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
// the call counter and state.sort.count, and exchanges handles with the pivot slot `pivot`
// (empty before and after every sort); ComparePivot compares the pivot with line `index` by
// compareText.
inline int32_t sortLinesCallback(EngineState& state, LineHandle& pivot, SortRequest request,
                                 int32_t index, int32_t source) {
  SortState& sort = state.sort;
  ++sort.calls;
  state.store.setProgress(integerPart(double(sort.calls) / 30.0 / double(sort.count) * 100.0));
  LineList& lines = state.store.workingLines;
  switch (request) {
    case SortRequest::SaveToPivot:
    case SortRequest::StorePivot:
      lines.exchangeWith(index, pivot);
      return 0;
    case SortRequest::MoveElement:
      lines.exchange(index, source);
      return 0;
    case SortRequest::ComparePivot:
      return compareText(pivot, lines.at(index));
  }
  return 0;
}

// Sorts workingLines through shellSort and sortLinesCallback (sets count and calls first);
// returns the pivot slot as the sort left it, which is empty.
inline LineHandle sortWorkingLines(EngineState& state, bool descending) {
  state.sort.count = state.store.workingLines.count();
  state.sort.calls = 0;
  LineHandle pivot;
  shellSort(
      state.sort.count,
      [&state, &pivot](SortRequest request, int32_t index, int32_t source) {
        return sortLinesCallback(state, pivot, request, index, source);
      },
      descending);
  return pivot;
}

}  // namespace quorvan::testing
