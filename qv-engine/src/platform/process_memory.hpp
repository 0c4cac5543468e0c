// The heap settings of a process that answers requests one after another, and the start-up's
// heap: room grown ahead of its use and faulted in by a thread that would otherwise wait.
#pragma once

#include <cstddef>

namespace qv::platform {

// Keeps the memory that one request frees for the next instead of handing it back to the system at
// every large free: the heap is trimmed only when more than kKeptFreeBytes lie free at its top, and
// blocks below kMappedBlockBytes come from the heap rather than from mappings of their own. A
// request at the largest inputs (250,000-entry vectors, 500 x 500 matrices) touches some 30 MB of
// fresh memory; on a virtual machine a first touch costs 10-20 us a page, which came to a third of
// such a request. Call once at the start of main, before any thread starts. False when the
// allocator refused either setting: the heap then keeps its own, which changes the time a request
// takes and nothing it answers (and platform_grow_heap then finds no room).
bool platform_keep_freed_memory() noexcept;

inline constexpr long kKeptFreeBytes = 256L << 20;
inline constexpr long kMappedBlockBytes = 32L << 20;

// ---- The start-up's page faults ----
//
// From the window on, the program's main thread allocates some 19 MB up to its first frame (the
// driver, its shader compiler, the first frame's draw lists); fresh, each page of it would cost a
// page fault of 10-20 us on a virtual machine, some 30 ms of the start-up in all. So the main
// thread grows its heap by kStartHeapBytes at once (platform_grow_heap), and a thread that has
// nothing else to do yet, the fonts' thread, faults that room in with one system call of a few
// milliseconds (platform_populate) while the main thread waits on the window system. That thread's
// own allocations (some 4 MB of glyph tables) come from a heap arena of its own, which would grow
// page run by page run, a hundred and more mprotect calls, each holding up the main thread's page
// faults: platform_reserve_thread_heap grows it once by kStartThreadHeapBytes beforehand. Both
// rooms stay in the heap because the process trims only far larger free tops (kKeptFreeBytes).

// A little over what the main thread takes up to the first frame, and below the size the heap
// would map on its own.
inline constexpr std::size_t kStartHeapBytes = std::size_t{24} << 20;
static_assert(kStartHeapBytes < static_cast<std::size_t>(kMappedBlockBytes));
// A little over the fonts' thread's glyph tables.
inline constexpr std::size_t kStartThreadHeapBytes = std::size_t{6} << 20;

// Whole pages at the free top of the heap, which the allocations that follow are carved out of.
struct HeapRoom {
  void* start = nullptr;
  std::size_t bytes = 0;
};

// Grows the heap by `bytes` and frees the block again at once, so that the heap's top spans it.
// Empty unless the room stayed in the heap: that takes platform_keep_freed_memory() first and
// `bytes` below kMappedBlockBytes (otherwise the block is a mapping of its own, or trimmed away).
HeapRoom platform_grow_heap(std::size_t bytes) noexcept;

// Faults the room's pages in without changing what they hold, one system call for them all, while
// other threads may already be allocating there: meant for an idle thread, so that the one that
// allocates takes no page faults. False where the system cannot (the room is then left as it is).
bool platform_populate(HeapRoom room) noexcept;

// Grows the calling thread's heap arena by `bytes` and frees the block again, so that the thread's
// next allocations up to that size are carved out of it without growing the arena step by step.
void platform_reserve_thread_heap(std::size_t bytes) noexcept;

}  // namespace qv::platform
