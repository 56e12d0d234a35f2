// The shipped whole-line sort (sortTexts) against the step-by-step reference and std::sort: the
// same lines in the same byte order, ascending or descending, handles moved and no byte copied,
// and the progress left at its mark. The first bytes pick the two-thread threshold and the block
// size, so that short inputs also take the two-thread sort and the merge of many blocks.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/compare_text.h"
#include "core/engine_state.h"
#include "core/fast_sort.h"
#include "core/two_halves.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/sort_reference.h"

using namespace quorvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t threshold = input.byte();
  setTwoHalvesFromForTesting(threshold == 0 ? kTwoHalvesFrom : size_t(threshold % 32));
  const uint8_t flags = input.byte();
  const bool descending = flags & 1;
  // Blocks of 1 to 127 lines, or the usual size: the merge of many runs on short inputs.
  setSortBlockLinesForTesting(flags & 2 ? size_t(flags >> 1) : 0);
  const int32_t from = input.byte() % 101;
  const int32_t to = std::max<int32_t>(from, input.byte() % 101);
  EngineState fast;
  EngineState reference;
  std::vector<std::string> expected;
  while (!input.empty()) {
    // Pieces up to 20 bytes: around the 8 and 16 bytes that the fast sort compares as words.
    TextView t = input.piece(20);
    fast.store.workingLines.append(t);
    reference.store.workingLines.append(t);
    expected.emplace_back(t);
    if (expected.size() > 3000) break;
  }
  std::vector<const char*> before;
  for (TextView line : fast.store.workingLines) before.push_back(line.data());

  std::atomic<int32_t> progress{-1};
  sortTexts(fast.store.workingLines.handles(), descending, progress, from, to);
  const LineHandle pivot = testing::sortWorkingLines(reference, descending);

  if (progress.load() != to) abort();
  // std::string compares as unsigned bytes, as compareText does.
  std::sort(expected.begin(), expected.end());
  if (descending) std::reverse(expected.begin(), expected.end());
  const LineList& lines = fast.store.workingLines;
  const LineList& model = reference.store.workingLines;
  if (lines.count() != int32_t(expected.size()) || model.count() != lines.count()) abort();
  std::vector<const char*> after;
  for (int32_t i = 1; i <= lines.count(); ++i) {
    if (lines.at(i) != model.at(i) || lines.at(i) != expected[size_t(i) - 1]) abort();
    if (i > 1) {
      const int c = compareText(lines.at(i - 1), lines.at(i));
      if (descending ? c < 0 : c > 0) abort();
    }
    after.push_back(lines.at(i).data());
  }
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  if (before != after) abort();
  if (!pivot.empty()) abort();
  return 0;
}
