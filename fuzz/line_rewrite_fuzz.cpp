// rewriteLinesInParallel, the loop of the column edits, against a plain loop over copies: every
// line comes out as its rewriter says, lines left as they are keep their handles, a line
// rewritten to nothing is empty, the bytes of the old texts stay readable or are let go only
// when no line needs them, and the progress ends at 100. The first byte picks the two-thread
// threshold, so that short inputs are also rewritten in two halves at once.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/line_store.h"
#include "core/two_halves.h"
#include "fuzz/fuzz_input.h"
#include "ops/line_rewrite.h"

using namespace quorvan;

namespace {

// What the rewriter does with a line, from the line's first byte and the input's rule: keep
// it, empty it, write it again unchanged, or write it reversed with up to `growth` bytes more.
enum class Edit { Keep, Empty, Same, Grow };

Edit editOf(TextView line, uint8_t rule) {
  const uint8_t key = line.empty() ? 0 : uint8_t(line.front());
  return Edit(((key >> (rule & 7)) + (rule >> 3)) % 4);
}

std::string rewritten(TextView line, Edit edit, size_t growth) {
  std::string text(line);
  if (edit == Edit::Empty) return {};
  if (edit == Edit::Grow) {
    std::reverse(text.begin(), text.end());
    text.append(line.size() % (growth + 1), '+');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t threshold = input.byte();
  setTwoHalvesFromForTesting(threshold == 0 ? kTwoHalvesFrom : size_t(threshold % 32));
  const uint8_t rule = input.byte();
  // Every line changes: the old texts are let go without a copy.
  const bool allChange = input.byte() & 1;
  const size_t growth = input.byte() % 8;
  LineStore store;
  std::vector<std::string> original;
  while (!input.empty() && original.size() < 3000) {
    const TextView t = input.piece(12);
    store.workingLines.append(t);
    original.emplace_back(t);
  }
  std::vector<Edit> edits;
  std::vector<std::string> expected;
  for (const std::string& line : original) {
    Edit edit = editOf(line, rule);
    if (allChange && edit == Edit::Keep) edit = Edit::Same;
    edits.push_back(edit);
    expected.push_back(rewritten(line, edit, growth));
  }
  std::vector<const char*> before;
  for (TextView line : store.workingLines) before.push_back(line.data());

  rewriteLinesInParallel(store, growth, [&] {
    return [&](TextView line, TextArena& arena) -> std::optional<TextView> {
      const Edit edit = editOf(line, rule);
      if (edit == Edit::Keep && !allChange) return std::nullopt;
      const std::string text = rewritten(line, edit == Edit::Keep ? Edit::Same : edit, growth);
      char* room = arena.claim(text.size());
      if (!text.empty()) std::memcpy(room, text.data(), text.size());
      return TextView(room, text.size());
    };
  });

  const LineList& lines = store.workingLines;
  if (lines.count() != int32_t(expected.size())) abort();
  for (size_t i = 0; i < expected.size(); ++i) {
    const TextView line = lines.at(int32_t(i) + 1);
    if (line != expected[i]) abort();
    // A kept line is the same handle, so the same bytes; a rewritten one never looks into them.
    const bool kept = edits[i] == Edit::Keep;
    if (!line.empty() && kept != (line.data() == before[i])) abort();
  }
  if (store.progress() != (expected.empty() ? 0 : 100)) abort();
  return 0;
}
