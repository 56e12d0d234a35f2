#pragma once
// A sort of keys that carries the lines along, step by step through shellSort's callback: the
// reference the by-column comparison's sort is checked against.
#include <cstdint>

#include "core/compare_text.h"
#include "core/line_list.h"
#include "core/shell_sort.h"

namespace quorvan::testing {

// Sort state over the source keys with the working lines carried along: position i of both
// lists belongs to the same line throughout the sort.
struct KeyedLineSort {
  LineList& keys;
  LineList& lines;
  LineHandle keyPivot;
  LineHandle linePivot;
};

// Orders by the keys only; every exchange is made on both lists.
inline int32_t sourceKeysCallback(KeyedLineSort& sort, SortRequest request, int32_t index,
                                  int32_t source) {
  switch (request) {
    case SortRequest::SaveToPivot:
    case SortRequest::StorePivot:
      sort.keys.exchangeWith(index, sort.keyPivot);
      sort.lines.exchangeWith(index, sort.linePivot);
      return 0;
    case SortRequest::MoveElement:
      sort.keys.exchange(index, source);
      sort.lines.exchange(index, source);
      return 0;
    case SortRequest::ComparePivot:
      return compareText(sort.keyPivot, sort.keys.at(index));
  }
  return 0;
}

}  // namespace quorvan::testing
