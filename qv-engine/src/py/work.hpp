// The per-thread work counter: + - * / < <= each count one step before looking at their operands,
// and fail with "work limit" once the count passes the thread's limit.
#pragma once

#include <cstdint>
#include <expected>

#include "py/error.hpp"

namespace qv::py {

struct WorkCounter {
  std::uint64_t steps = 0;                // never reset
  std::uint64_t limit = UINT64_MAX;       // the largest step count still allowed
  bool limit_hit = false;
};

inline WorkCounter& work_counter() noexcept {
  thread_local WorkCounter counter;
  return counter;
}

[[gnu::cold, gnu::noinline]] PyError work_limit_error();

// One counted step; the increment stands even when the operation then fails.
inline bool work_step() noexcept {
  WorkCounter& w = work_counter();
  if (++w.steps > w.limit) [[unlikely]] {
    w.limit_hit = true;
    return false;
  }
  return true;
}

inline std::uint64_t work_steps() noexcept { return work_counter().steps; }
inline void set_work_limit(std::uint64_t limit) noexcept { work_counter().limit = limit; }
inline std::uint64_t work_limit() noexcept { return work_counter().limit; }
inline bool work_limit_hit() noexcept { return work_counter().limit_hit; }
inline void clear_work_limit_hit() noexcept { work_counter().limit_hit = false; }

}  // namespace qv::py
