// The heap's settings and the start-up's heap room on glibc's allocator: mallopt for what a free
// hands back, mallinfo2 to see that a grown block stayed at the heap's top, madvise to fault it in.
#include "platform/process_memory.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace qv::platform {

bool platform_keep_freed_memory() noexcept {
  // Fixing the mapping threshold also turns off the allocator's own adjustment of both settings,
  // which would otherwise lower the trim threshold again after a large block is unmapped. mallopt
  // answers 1 for a setting it took.
  const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockBytes)) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes)) == 1;
  return mapped && trimmed;
}

// Only the block's address outlives the free, as a number: GCC follows it into the room's bounds
// and would warn of a use after free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
HeapRoom platform_grow_heap(std::size_t bytes) noexcept {
  void* block = std::malloc(bytes);
  if (block == nullptr) return {};
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t start = (first + page - 1) / page * page;
  const std::uintptr_t end = (first + bytes) / page * page;
  std::free(block);
  // The top chunk is the space the heap could give back to the system; were it smaller than the
  // block, the block went elsewhere (a mapping of its own, now unmapped) or was trimmed.
  if (mallinfo2().keepcost < bytes || end <= start) return {};
  return {reinterpret_cast<void*>(start), end - start};
}
#pragma GCC diagnostic pop

bool platform_populate(HeapRoom room) noexcept {
  if (room.bytes == 0) return false;
#ifdef MADV_POPULATE_WRITE
  // As if each page were written, without writing it: pages already there keep what they hold.
  return madvise(room.start, room.bytes, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

void platform_reserve_thread_heap(std::size_t bytes) noexcept {
  // volatile, so that the compiler keeps the allocation it could otherwise pair off with the free.
  void* volatile room = std::malloc(bytes);
  std::free(room);
}

}  // namespace qv::platform
