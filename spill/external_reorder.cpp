/*
 * Reorders a file's lines without holding their text in memory. A column sort ranks each line's
 * key through KeyRanks, and a shuffle permutes the line numbers. Both hand a LineDestinations to
 * writeInOrder, which reads the file again and writes each line to its place. Each pass first
 * settles one encoding for the whole file and asks roomRefusal whether the spill place has room.
 * It then counts the lines against engineOrderBytes and refuses with OverBudget and the order
 * message before any output is begun. Appending or cutting lines needs no order: it counts the
 * lines, then copies the first ones and adds the blanks in a second walk.
 */
#include <algorithm>
#include <numeric>

#include "core/columns.h"
#include "core/fast_sort.h"
#include "core/line_list.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/shell_order.h"
#include "spill/beyond_memory.h"
#include "spill/input_passes.h"
#include "spill/key_ranks.h"
#include "spill/line_permutation.h"

namespace quorvan::spill {

// The same eight bytes a line for every kind of reordering: 1,000,000 lines need 8,000,000 bytes.
uint64_t engineOrderBytes(uint64_t lines, Reordering) {
  // Each line's rank and number (the passes that need more go through spill files); a shuffle
  // holds the lines' numbers and their destinations.
  return lines * 8;
}

namespace {

// `estimated` only picks the opening words of the message, for a line count that is an estimate;
// the needed size and the budget are both shown through sizeText.
Text orderNeedMessage(uint64_t lines, uint64_t needed, uint64_t budget, bool estimated) {
  return gbk(estimated ? "注意：内存不足：约 " : "注意：内存不足：") + std::to_string(lines) +
         gbk(" 行的次序要留在内存里，约需 ") + sizeText(needed) + gbk("，预算只有 ") +
         sizeText(budget) + gbk("，数据未改变！");
}

// Numbers of loose ranks (core/shell_order.h) need their values beside the ranks: read again
// from the file, 12 bytes for each of their lines, a mark a rank. Refused when that does not
// fit.
bool gatherLooseValues(platform::InputFile& file, EncodingChoice told, const TextView delimiter,
                       const ColumnSortKey& key, Encoding encoding, KeyRanks& ranks,
                       const SpillPlace& place, std::vector<uint32_t>& ids,
                       std::vector<double>& values, SpillOutcome& outcome) {
  RankedKeys& keys = ranks.keys();
  const uint64_t lines = ranks.count();
  uint64_t looseLines = 0;
  // Each line adds its rank's mark, so the sum is the number of lines whose rank is loose.
  for (uint64_t i = 0; i < lines; ++i) looseLines += keys.looseRanks[ranks.elements()[i].rank];
  // The order's eight bytes a line, one byte for each rank's mark, and 12 bytes a loose line (a
  // 4-byte id and an 8-byte value): 1,000 lines of which 100 are loose, over 50 ranks, need 8,000
  // + 50 + 1,200 = 9,250 bytes.
  const uint64_t needed =
      engineOrderBytes(lines, Reordering::NumberKeys) + keys.looseRanks.size() + 12 * looseLines;
  if (needed > place.budget) {
    outcome.kind = SpillOutcome::Kind::OverBudget;
    outcome.message = orderNeedMessage(lines, needed, place.budget, false);
    return false;
  }
  // The values come from a second pass, so the file must start over; on failure the outcome is
  // replaced whole by a read failure.
  if (!file.rewind()) {
    outcome = SpillOutcome().failRead(file.reason());
    return false;
  }
  ids.reserve(size_t(looseLines));
  values.reserve(size_t(looseLines));
  uint64_t at = 0;
  const ReadOutcome again = walkLines(file, told, [&](TextView line) {
    // `at` is the line's number in file order, the same order in which the ranks were added one a
    // line; lines at or past the counted number are skipped.
    if (at < lines && keys.looseRanks[ranks.elements()[at].rank]) {
      // ids and values stay parallel: the i-th value belongs to line ids[i], and ids rise in line
      // order.
      ids.push_back(uint32_t(at));
      values.push_back(toNumber(columnValue(line, delimiter, key.column, encoding), encoding));
    }
    ++at;
  });
  if (!again.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    outcome.read = again;
    return false;
  }
  // The keys get the values and ids only after the whole walk has succeeded, so a failed read
  // leaves them untouched.
  keys.values = values;
  keys.valueIds = ids;
  return true;
}

}  // namespace

// Used where the refusal depends on the line count alone; the need comes from engineOrderBytes for
// the kind.
Text orderOverBudgetMessage(uint64_t lines, Reordering kind, uint64_t budget, bool estimated) {
  return orderNeedMessage(lines, engineOrderBytes(lines, kind), budget, estimated);
}

SpillOutcome sortByColumnBeyondMemory(platform::InputFile& file, TextView path,
                                      EncodingChoice choice, const ColumnSortKey& key,
                                      const SpillPlace& place, LineOutput& sorted,
                                      std::atomic<int32_t>& progress) {
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason))
    return SpillOutcome().failRead(std::move(reason));
  SpillOutcome outcome;
  if (Text refusal = roomRefusal(place, uint64_t(file.size())); !refusal.empty())
    return outcome.failSpill(std::move(refusal));
  const Encoding encoding = told == EncodingChoice::Gbk ? Encoding::Gbk : Encoding::Utf8;
  const TextView delimiter = encoding == Encoding::Gbk ? key.gbkDelimiter : key.utf8Delimiter;
  const Reordering kind = key.numeric ? Reordering::NumberKeys : Reordering::TextKeys;

  // Numeric keys pass the key's comparison to KeyRanks; text keys pass none.
  KeyRanks ranks(place, key.numeric ? key.compare : nullptr);
  bool spilled = true;
  bool fits = true;
  uint64_t lines = 0;
  Progress reading(progress, double(file.size()) + 1, 0, 40);
  double readBytes = 0;
  outcome.read = walkLines(file, told, [&](TextView line) {
    ++lines;
    // Past what the order can hold the lines are only counted, for the message.
    fits = fits && engineOrderBytes(lines, kind) <= place.budget;
    // `fits` never turns true again once false, and a failed add clears `spilled`; from then on
    // the lines are only counted and none is ranked.
    if (!spilled || !fits) return;
    const TextView value = columnValue(line, delimiter, key.column, encoding);
    spilled = key.numeric ? ranks.addNumber(toNumber(value, encoding)) : ranks.add(value);
    // Progress advances only for ranked lines, and each adds two bytes beyond its text toward
    // file.size().
    reading.at(readBytes += double(line.size() + 2));
  });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  // A spill failure is reported ahead of an over-budget refusal, since after it the count alone
  // cannot be trusted to describe the order.
  if (!spilled) {
    return outcome.failSpill(ranks.message());
  }
  if (!fits) {
    outcome.kind = SpillOutcome::Kind::OverBudget;
    outcome.message = orderOverBudgetMessage(lines, kind, place.budget);
    return outcome;
  }

  // rank() settles each key's rank; only after it is it known which ranks are loose and need their
  // values read again.
  if (!ranks.rank()) return outcome.failSpill(ranks.message());
  std::vector<uint32_t> looseIds;
  std::vector<double> looseValues;
  // When no rank is loose the file is not read again here.
  if (!ranks.keys().looseRanks.empty() &&
      !gatherLooseValues(file, told, delimiter, key, encoding, ranks, place, looseIds, looseValues,
                         outcome)) {
    return outcome;
  }
  LineDestinations destinations;
  if (!ranks.destinations(key.descending, destinations, progress, 40, 60))
    return outcome.failSpill(ranks.message());
  // Once the destinations are built, the caller's loose ids and values are released before the
  // write pass.
  looseIds = {};
  looseValues = {};
  if (!sorted.begin(outcome.read.found.byteOrderMark)) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  // writeInOrder reads the file once more and places each line by its destination; it sets the
  // outcome's kind itself, so the outcome is returned as it stands.
  writeInOrder(
      file, path, told, std::move(destinations), place,
      [&sorted](TextView line) { return sorted.line(line); }, outcome, progress, 60, 40);
  return outcome;
}

SpillOutcome shuffleBeyondMemory(platform::InputFile& file, TextView path, EncodingChoice choice,
                                 int32_t (*drawPosition)(int32_t count), const SpillPlace& place,
                                 LineOutput& shuffled, std::atomic<int32_t>& progress) {
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason))
    return SpillOutcome().failRead(std::move(reason));
  SpillOutcome outcome;
  if (Text refusal = roomRefusal(place, uint64_t(file.size())); !refusal.empty())
    return outcome.failSpill(std::move(refusal));
  // The lines are only counted: the draws need their number, the exchanges none of their text.
  uint64_t lines = 0;
  outcome.read = walkLines(file, told, [&lines](TextView) { ++lines; });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  // The check comes before `order` is allocated; `order` takes four of the eight bytes a line that
  // are counted.
  if (engineOrderBytes(lines, Reordering::Shuffle) > place.budget) {
    outcome.kind = SpillOutcome::Kind::OverBudget;
    outcome.message = orderOverBudgetMessage(lines, Reordering::Shuffle, place.budget);
    return outcome;
  }
  std::vector<uint32_t> order(size_t(lines), 0);
  // order[i] starts as i, the identity permutation.
  std::iota(order.begin(), order.end(), 0u);
  const auto n = int32_t(lines);
  Progress drawing(progress, double(n) + 1, 0, 30);
  // drawPosition gives a position from 1 to n, hence the -1 on both sides; only swaps touch
  // `order`, so it stays a permutation. For n = 3, i = 1 with a draw of 3 swaps order[0] and
  // order[2], giving 2,1,0.
  for (int32_t i = 1; i <= n; ++i) {
    std::swap(order[size_t(i) - 1], order[size_t(drawPosition(n)) - 1]);
    drawing.at(i);
  }
  if (!shuffled.begin(outcome.read.found.byteOrderMark)) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  // destinationsOf turns the permuted numbers into the destinations that writeInOrder reads.
  writeInOrder(
      file, path, told, destinationsOf(std::move(order)), place,
      [&shuffled](TextView line) { return shuffled.line(line); }, outcome, progress, 30, 70);
  return outcome;
}

SpillOutcome appendBlankBeyondMemory(platform::InputFile& file, EncodingChoice choice,
                                     int64_t change, LineOutput& out,
                                     std::atomic<int32_t>& progress) {
  EncodingChoice told;
  std::string reason;
  if (!wholeFileEncoding(file, choice, told, reason))
    return SpillOutcome().failRead(std::move(reason));
  SpillOutcome outcome;
  int64_t lines = 0;
  outcome.read = walkLines(file, told, [&lines](TextView) { ++lines; });
  if (!outcome.read.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    return outcome;
  }
  // `kept` is how many input lines are copied: all of them when `change` adds lines, fewer when it
  // is negative. With 10 lines and a change of -3, 7 are copied and none added; with +2, all 10
  // are copied and two blank lines follow.
  const int64_t kept = std::min(lines, lines + change);
  // Refused when more lines would be cut than exist, or when the result would pass the line list's
  // limit.
  if (kept < 0 || lines + change > LineList::kMaxLines) {
    outcome.kind = SpillOutcome::Kind::Refused;
    return outcome;
  }
  if (!file.rewind()) return SpillOutcome().failRead(file.reason());
  if (!out.begin(outcome.read.found.byteOrderMark)) {
    outcome.kind = SpillOutcome::Kind::OutputFailed;
    return outcome;
  }
  int64_t at = 0;
  bool written = true;
  // The total counts the input lines plus the added ones, so progress reaches its end only after
  // the blanks.
  Progress writing(progress, double(lines + std::max<int64_t>(change, 0)) + 1);
  const ReadOutcome again = walkLines(file, told, [&](TextView line) {
    // Lines past the cut, or after a failed write, are still walked so that the read is checked in
    // full and progress moves.
    if (written && at < kept) written = out.line(line);
    writing.at(double(++at));
  });
  if (!again.usable()) {
    outcome.kind = SpillOutcome::Kind::ReadFailed;
    outcome.read = again;
    return outcome;
  }
  // Blanks are written only after the second read succeeded; a negative change writes none.
  for (int64_t k = 0; written && k < change; ++k) {
    written = out.line(TextView());
    writing.at(double(++at));
  }
  if (!written) outcome.kind = SpillOutcome::Kind::OutputFailed;
  return outcome;
}

}  // namespace quorvan::spill
