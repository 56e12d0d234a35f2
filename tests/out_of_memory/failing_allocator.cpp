/*
 * Replaces the global operator new and delete with versions over malloc, aligned_alloc and free,
 * and routes each allocation through a shared counter that can make one chosen allocation fail.
 * failAllocationNumber resets the count and sets a target; from then on every allocation, on any
 * thread, bumps the count, and the one whose number equals the target gets null. The throwing
 * forms turn that null into std::bad_alloc, and the nothrow forms return it as is. A target of
 * zero turns counting off, so allocations made before the first call are neither counted nor
 * failed.
 */
#include "tests/out_of_memory/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace quorvan::testing {
namespace {

std::atomic<uint64_t> failing{0};
std::atomic<uint64_t> counted{0};

// fetch_add returns the count before the increment, so adding one gives this allocation's 1-based
// number: with target 3, the third call sees 2 + 1 == 3 and fails. A zero target returns before
// touching the count, so stopCounting leaves the count as it was.
bool thisOneFails() {
  const uint64_t target = failing.load(std::memory_order_relaxed);
  if (target == 0) return false;
  return counted.fetch_add(1, std::memory_order_relaxed) + 1 == target;
}

void* allocate(std::size_t size) {
  if (thisOneFails()) return nullptr;
  // malloc(0) may return null, which would look like an injected failure; asking for one byte
  // keeps a zero-size new non-null.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (thisOneFails()) return nullptr;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
  // size 10 with alignment 16 gives (10 + 15) / 16 * 16 = 16.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

}  // namespace

void failAllocationNumber(uint64_t n) {
  // The count is reset before the new target is stored, so numbering for the new target starts
  // from one.
  counted.store(0, std::memory_order_relaxed);
  failing.store(n, std::memory_order_relaxed);
}

void countAllocations() { failAllocationNumber(UINT64_MAX); }

void stopCounting() { failing.store(0, std::memory_order_relaxed); }

uint64_t allocationsCounted() { return counted.load(std::memory_order_relaxed); }

}  // namespace quorvan::testing

using quorvan::testing::allocate;
using quorvan::testing::allocateAligned;

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
// Every delete form calls free, matching the allocation forms, which all take memory from malloc
// or aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
