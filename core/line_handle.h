#pragma once
// LineHandle: one line of a LineList in eight bytes.
//
// Ten million lines of handles are most of a job's memory beside the text itself, so a handle
// packs the address of the bytes (user-space addresses fit in 48 bits on the 64-bit targets we
// build for) with the length in the top 16 bits. A text of kLongText bytes or more cannot carry
// its length there: its handle points at a TextView kept by the arena that holds the bytes, and
// the length field says so. Such lines are rare, and the extra look-up is paid only for them.
#include <cstdint>

#include "core/text.h"

namespace quorvan {

static_assert(sizeof(void*) == 8, "line handles pack 48-bit addresses");

class LineHandle {
 public:
  static constexpr size_t kLongText = 0xFFFF;

  LineHandle() = default;

  // A handle onto `text`, which must be shorter than kLongText.
  static LineHandle shortText(TextView text) {
    return LineHandle((uint64_t(text.size()) << kSizeShift) | address(text.data()));
  }
  // A handle onto a long text through a TextView that outlives the handle (held by an arena).
  static LineHandle longText(const TextView* record) {
    return LineHandle((uint64_t(kLongText) << kSizeShift) | address(record));
  }

  TextView view() const {
    const size_t size = size_t(bits_ >> kSizeShift);
    const char* data = reinterpret_cast<const char*>(bits_ & kAddressMask);
    if (size == kLongText) [[unlikely]]
      return *reinterpret_cast<const TextView*>(data);
    return TextView(data, size);
  }
  operator TextView() const { return view(); }  // NOLINT: a handle reads as its text
  bool empty() const { return (bits_ >> kSizeShift) == 0; }
  // The same handle: the same bytes at the same place.
  bool operator==(const LineHandle&) const = default;
  // Where view() will read first, for fetching it into the cache ahead of time.
  const void* address() const { return reinterpret_cast<const void*>(bits_ & kAddressMask); }

 private:
  static constexpr int kSizeShift = 48;
  static constexpr uint64_t kAddressMask = (uint64_t(1) << kSizeShift) - 1;

  static uint64_t address(const void* p) {
    const auto bits = uint64_t(reinterpret_cast<uintptr_t>(p));
    // Kernel-half or 57-bit addresses never come back from our allocations; fail loudly if the
    // platform ever hands one out rather than reading wrong bytes.
    if (bits >> kSizeShift) [[unlikely]]
      __builtin_trap();
    return bits;
  }
  explicit LineHandle(uint64_t bits) : bits_(bits) {}

  uint64_t bits_ = 0;
};

static_assert(sizeof(LineHandle) == 8);

}  // namespace quorvan
