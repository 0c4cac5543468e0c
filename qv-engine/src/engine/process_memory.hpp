// The heap settings of a process that answers requests one after another.
#pragma once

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

}  // namespace qv::engine
