#include "spill/key_ranks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "spill/spilled_chain_sort.h"

namespace quorvan::spill {
namespace {

// A text record is the key, a NUL (which no text holds, so that a key sorts before every longer
// key it begins) and the line's number in four bytes, high byte first: records of equal keys
// sort by line, and every key sorts as compareText sorts it. A number record is the number in
// eight bytes that sort as the numbers do, then the line's number.
constexpr size_t kNumberBytes = 4;
constexpr size_t kValueBytes = 8;

uint64_t sortableBits(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

double valueOfBits(uint64_t bits) {
  return std::bit_cast<double>(bits >> 63 ? bits & ~(uint64_t(1) << 63) : ~bits);
}

// `bytes` bytes of `value`, high byte first, so that records compare as the values do.
void appendBigEndian(std::string& record, uint64_t value, size_t bytes) {
  for (size_t shift = 8 * bytes; shift > 0; shift -= 8)
    record.push_back(char((value >> (shift - 8)) & 0xFF));
}

uint64_t bigEndian(TextView bytes) {
  uint64_t value = 0;
  for (const char byte : bytes) value = value << 8 | uint64_t(static_cast<unsigned char>(byte));
  return value;
}

}  // namespace

KeyRanks::KeyRanks(const SpillPlace& place, NumberCompare compare)
    : place_(place),
      compare_(compare),
      runs_(std::make_unique<SortedRuns>(
          place, false, place.budget - std::min<uint64_t>(place.budget / 2, uint64_t(48) << 20),
          place.budget / 2)) {}

bool KeyRanks::addRecord() {
  appendBigEndian(record_, lines_, kNumberBytes);
  ++lines_;
  failed_ = !runs_->add(record_);
  return !failed_;
}

bool KeyRanks::add(TextView key) {
  if (failed_) return false;
  record_.assign(key);
  record_.push_back('\0');
  return addRecord();
}

bool KeyRanks::addNumber(double key) {
  if (failed_) return false;
  record_.clear();
  appendBigEndian(record_, sortableBits(key), kValueBytes);
  return addRecord();
}

bool KeyRanks::rank() {
  if (failed_ || !runs_->finish(true)) return false;
  items_ = rankedElements(size_t(lines_));
  std::string previous;
  double previousValue = 0;
  double runStart = 0;
  std::vector<uint32_t> loose;
  uint32_t rank = 0;
  uint64_t walked = 0;
  SortedRuns& runs = *runs_;
  while (!runs.empty()) {
    const TextView record = runs.top();
    const auto line = uint32_t(bigEndian(record.substr(record.size() - kNumberBytes)));
    if (compare_) {
      // A run ends where two neighbours compare unequal; it is loose when its ends do not
      // compare equal (rankNumbers of core/shell_order.h).
      const double value = valueOfBits(bigEndian(record.substr(0, kValueBytes)));
      if (walked > 0 && compare_(value, previousValue) != 0) {
        if (compare_(previousValue, runStart) != 0) loose.push_back(rank);
        ++rank;
        runStart = value;
      } else if (walked == 0) {
        runStart = value;
      }
      previousValue = value;
    } else {
      const TextView key = record.substr(0, record.size() - kNumberBytes - 1);
      if (walked == 0) {
        previous.assign(key);
      } else if (key != TextView(previous)) {
        ++rank;
        previous.assign(key);
      }
    }
    items_[line] = {rank, line};
    ++walked;
    if (!runs.pop()) return false;
  }
  if (compare_ && walked > 0 && compare_(previousValue, runStart) != 0) loose.push_back(rank);
  message_ = runs.message();
  runs_.reset();
  keys_.rankCount = walked == 0 ? 0 : rank + 1;
  keys_.compare = compare_;
  if (!loose.empty()) {
    keys_.looseRanks.assign(keys_.rankCount, 0);
    for (const uint32_t r : loose) keys_.looseRanks[r] = 1;
  }
  return true;
}

bool KeyRanks::destinations(bool descending, LineDestinations& out, std::atomic<int32_t>& progress,
                            int32_t from, int32_t to) {
  const auto n = size_t(lines_);
  // No two keys equal: the sorted order is the only one, and a line's rank is its place.
  if (keys_.rankCount == n && keys_.looseRanks.empty()) {
    auto* words = reinterpret_cast<uint32_t*>(items_.get());
    for (size_t i = 0; i < n; ++i) {
      const uint32_t rank = items_[i].rank;
      words[i] = descending ? uint32_t(n) - 1 - rank : rank;
    }
  } else {
    // What is held beside the elements: the loose marks and values. When the budget also holds
    // the passes' lists in memory (24 bytes a line and a count a rank), they go faster there.
    const uint64_t held =
        8 * uint64_t(n) + keys_.looseRanks.size() + 12 * uint64_t(keys_.valueIds.size());
    const uint64_t spare = place_.budget - std::min(place_.budget, held);
    SpilledChainSort sorter(place_, spare);
    const bool inMemory = spare >= 24 * uint64_t(n) + 4 * uint64_t(keys_.rankCount);
    if (!shellSortDestinations(keys_, n, items_, descending, inMemory ? nullptr : &sorter,
                               &progress, from, to)) {
      message_ = sorter.message();
      return false;
    }
  }
  const std::shared_ptr<RankedElement[]> memory(std::move(items_));
  out = {{reinterpret_cast<const uint32_t*>(memory.get()), n}, memory, 8 * uint64_t(n)};
  return true;
}

}  // namespace quorvan::spill
