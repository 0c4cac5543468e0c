// The heap settings of a process that answers requests one after another, and a way to have the
// heap's first pages faulted in ahead of their use.
#pragma once

#include <cstddef>

namespace qv::engine {

// Keeps the memory that one request frees for the next instead of handing it back to the system at
// every large free: the heap is trimmed only when more than kKeptFreeBytes lie free at its top, and
// blocks below kMappedBlockBytes come from the heap rather than from mappings of their own. A
// request at the largest inputs (250,000-entry vectors, 500 x 500 matrices) touches some 30 MB of
// fresh memory; on a virtual machine a first touch costs 10-20 us a page, which came to a third of
// such a request. Call once at the start of main, before any thread starts.
void engine_keep_freed_memory() noexcept;

inline constexpr long kKeptFreeBytes = 256L << 20;
inline constexpr long kMappedBlockBytes = 32L << 20;

// Whole pages at the free top of the heap, which the allocations that follow are carved out of.
struct HeapRoom {
  void* start = nullptr;
  std::size_t bytes = 0;
};

// Grows the heap by `bytes` and frees the block again at once, so that the heap's top spans it.
// Empty unless the room stayed in the heap: that takes engine_keep_freed_memory() first and
// `bytes` below kMappedBlockBytes (otherwise the block is a mapping of its own, or trimmed away).
HeapRoom engine_grow_heap(std::size_t bytes) noexcept;

// Faults the room's pages in without changing what they hold, one system call for them all, while
// other threads may already be allocating there: meant for an idle thread, so that the one that
// allocates takes no page faults. False where the system cannot (the room is then left as it is).
bool engine_populate(HeapRoom room) noexcept;

}  // namespace qv::engine
