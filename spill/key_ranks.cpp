#include "spill/key_ranks.h"

#include <algorithm>

#include "core/shell_order.h"

namespace quorvan::spill {
namespace {

// A record is the key, a NUL (which no text holds, so that a key sorts before every longer key
// it begins) and the line's number in four bytes, high byte first: records of equal keys sort
// by line, and every key sorts as compareText sorts it.
constexpr size_t kNumberBytes = 4;

}  // namespace

KeyRanks::KeyRanks(const SpillPlace& place)
    : runs_(std::make_unique<SortedRuns>(
          place, false, place.budget - std::min<uint64_t>(place.budget / 2, uint64_t(48) << 20),
          place.budget / 2)) {}

bool KeyRanks::add(TextView key) {
  if (failed_) return false;
  record_.assign(key);
  record_.push_back('\0');
  for (int shift = 24; shift >= 0; shift -= 8) record_.push_back(char((lines_ >> shift) & 0xFF));
  ++lines_;
  failed_ = !runs_->add(record_);
  return !failed_;
}

bool KeyRanks::engineOrder(bool descending, std::vector<uint32_t>& order,
                           std::atomic<int32_t>& progress, int32_t from, int32_t to) {
  order.clear();
  if (failed_ || !runs_->finish(true)) return false;
  RankedKeys ranked;
  ranked.ranks.resize(size_t(lines_));
  order.reserve(size_t(lines_));
  std::string previous;
  uint32_t rank = 0;
  SortedRuns& runs = *runs_;
  while (!runs.empty()) {
    const TextView record = runs.top();
    const TextView key = record.substr(0, record.size() - kNumberBytes - 1);
    uint32_t line = 0;
    for (size_t b = record.size() - kNumberBytes; b < record.size(); ++b)
      line = line << 8 | uint32_t(static_cast<unsigned char>(record[b]));
    if (order.empty()) {
      previous.assign(key);
    } else if (key != TextView(previous)) {
      ++rank;
      previous.assign(key);
    }
    ranked.ranks[line] = rank;
    order.push_back(line);
    if (!runs.pop()) {
      order.clear();
      return false;
    }
  }
  message_ = runs.message();
  runs_.reset();
  ranked.rankCount = order.empty() ? 0 : rank + 1;
  // No two keys equal: the sorted order is the only one.
  if (ranked.rankCount == order.size()) {
    if (descending) std::reverse(order.begin(), order.end());
    return true;
  }
  std::vector<uint32_t>().swap(order);
  order = shellSortOrder(ranked, descending, &progress, from, to);
  return true;
}

}  // namespace quorvan::spill
