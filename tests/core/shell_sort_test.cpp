/*
 * Drives shellSort through a callback that keeps keyed elements at positions 1 to n. The callback
 * saves an element into a pivot, moves elements between positions, stores the pivot back, and
 * compares the pivot with a position. KeySorter logs each request as text, so the tests can check
 * the exact call sequence, the gap sequence through the call count, the final order of element
 * names, and that no element is lost or doubled.
 */
#include "core/shell_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quorvan {
namespace {

struct Element {
  int key = 0;
  int id = 0;  // 0 for A, 1 for B ...
};

// A callback over a list of keyed elements that records every call as text.
struct KeySorter {
  std::vector<Element> elements;  // positions 1 ... n at elements[0 ... n-1]
  Element pivot;
  std::vector<std::string> calls;
  bool record = true;

  // Positions are 1-based, so position i lives at elements[i - 1], and source is read only by
  // MoveElement. ComparePivot answers 1 when the pivot's key is greater, -1 when it is smaller and
  // 0 when they are equal.
  int32_t operator()(SortRequest request, int32_t index, int32_t source) {
    Element& at = elements[size_t(index) - 1];
    switch (request) {
      case SortRequest::SaveToPivot:
        note("save " + std::to_string(index));
        pivot = at;
        return 0;
      case SortRequest::MoveElement:
        note("move " + std::to_string(source) + ">" + std::to_string(index));
        at = elements[size_t(source) - 1];
        return 0;
      case SortRequest::StorePivot:
        note("store " + std::to_string(index));
        at = pivot;
        return 0;
      case SortRequest::ComparePivot:
        note("compare " + std::to_string(index));
        return pivot.key > at.key ? 1 : pivot.key < at.key ? -1 : 0;
    }
    return 0;
  }
  void note(std::string call) {
    if (record) calls.push_back(std::move(call));
  }
  std::string names() const {
    std::string s;
    for (const auto& e : elements) s += char('A' + e.id);
    return s;
  }
};

KeySorter sorterOf(const std::vector<int>& keys) {
  KeySorter sorter;
  for (size_t i = 0; i < keys.size(); ++i) sorter.elements.push_back({keys[i], int(i)});
  return sorter;
}

TEST(ShellSort, TwoElementsMakeExactlyFourCalls) {
  // Trace: save 2 puts key 1 in the pivot, and its compare with position 1 (key 2) gives -1.
  // Ascending therefore shifts position 1 up to 2, and the pivot lands at 1.
  KeySorter sorter = sorterOf({2, 1});
  shellSort(2, std::ref(sorter), false);
  EXPECT_EQ(sorter.calls, (std::vector<std::string>{"save 2", "compare 1", "move 1>2", "store 1"}));
  EXPECT_EQ(sorter.names(), "BA");
}

TEST(ShellSort, IsNotStable) {
  // Trace with gaps 2 then 1: at gap 2, D (key 0) passes B (key 1), giving A D C B. No later step
  // moves an equal key, so D stays before C although C came first.
  KeySorter sorter = sorterOf({0, 1, 0, 0});
  shellSort(4, std::ref(sorter), false);
  EXPECT_EQ(sorter.names(), "ADCB");
}

TEST(ShellSort, GapsHalveFromHalfTheCount) {
  // An ordered list costs save, compare, store for every i of every pass, so the number of
  // calls shows the gap sequence: 3 x the sum of (count - gap) over gaps count/2, count/4 ... 1.
  for (int32_t count : {0, 1, 2, 3, 8, 9, 100}) {
    std::vector<int> keys(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) keys[size_t(i)] = i;
    KeySorter sorter = sorterOf(keys);
    shellSort(count, std::ref(sorter), false);
    size_t expected = 0;
    // For count 9 the gaps are 4, 2 and 1, so there are 3 x (5 + 7 + 8) = 60 calls. Counts 0 and 1
    // start at gap 0 and make none.
    for (int32_t gap = count / 2; gap >= 1; gap /= 2) expected += 3 * size_t(count - gap);
    EXPECT_EQ(sorter.calls.size(), expected) << count;
  }
}

TEST(ShellSort, SortsBothWaysAndKeepsEveryElement) {
  std::mt19937 random(7);
  for (int32_t count : {3, 7, 64, 1000}) {
    std::vector<int> keys(static_cast<size_t>(count));
    for (int& key : keys) key = int(random() % 20);
    for (bool descending : {false, true}) {
      KeySorter sorter = sorterOf(keys);
      // The keys are checked against std::sort only as keys, because equal keys may come out in
      // either order.
      sorter.record = false;
      shellSort(count, std::ref(sorter), descending);
      std::vector<int> sortedKeys;
      for (const auto& e : sorter.elements) sortedKeys.push_back(e.key);
      std::vector<int> expected = keys;
      if (descending)
        std::sort(expected.begin(), expected.end(), std::greater<>());
      else
        std::sort(expected.begin(), expected.end());
      EXPECT_EQ(sortedKeys, expected) << count << (descending ? " descending" : " ascending");
      std::vector<int> ids;
      for (const auto& e : sorter.elements) ids.push_back(e.id);
      std::sort(ids.begin(), ids.end());
      for (int32_t i = 0; i < count; ++i)
        ASSERT_EQ(ids[size_t(i)], i) << "an element was lost or doubled";
    }
  }
}

TEST(ShellSort, TwoElementsMoveOnlyWhenTheDirectionWantsIt) {
  std::vector<int32_t> requests;
  // The indices are ignored and every compare claims the pivot is greater. The logged numbers are
  // the request values: save 1, compare 3, store 2, move 0.
  auto callback = [&requests](SortRequest request, int32_t, int32_t) -> int32_t {
    requests.push_back(int32_t(request));
    return request == SortRequest::ComparePivot ? 1 : 0;  // pivot always greater
  };
  shellSort(2, callback, false);
  EXPECT_EQ(requests, (std::vector<int32_t>{1, 3, 2}));  // save, compare, store: nothing moves
  // Descending moves on a greater pivot.
  requests.clear();
  shellSort(2, callback, true);
  EXPECT_EQ(requests, (std::vector<int32_t>{1, 3, 0, 2}));
}

}  // namespace
}  // namespace quorvan
