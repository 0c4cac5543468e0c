#include "engine/process_memory.hpp"

#include <malloc.h>

namespace qv::engine {

void engine_keep_freed_memory() noexcept {
  // Fixing the mapping threshold also turns off the allocator's own adjustment of both settings,
  // which would otherwise lower the trim threshold again after a large block is unmapped.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockBytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes));
}

}  // namespace qv::engine
