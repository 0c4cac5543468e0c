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

// n counted steps at once, ending where n single steps would: within the limit the count grows by
// n; otherwise the count stands one above the limit (one above itself when it was already past),
// the flag is set and the caller fails as the step that passed the limit would have. For a fast
// path that charges a whole loop of counted operations in one go.
inline bool work_step_many(std::uint64_t n) noexcept {
  WorkCounter& w = work_counter();
  if (n == 0) return true;
  if (w.steps <= w.limit && n <= w.limit - w.steps) [[likely]] {
    w.steps += n;
    return true;
  }
  w.steps = (w.steps > w.limit ? w.steps : w.limit) + 1;
  w.limit_hit = true;
  return false;
}

inline std::uint64_t work_steps() noexcept { return work_counter().steps; }
inline void set_work_limit(std::uint64_t limit) noexcept { work_counter().limit = limit; }
inline std::uint64_t work_limit() noexcept { return work_counter().limit; }
inline bool work_limit_hit() noexcept { return work_counter().limit_hit; }
inline void clear_work_limit_hit() noexcept { work_counter().limit_hit = false; }

}  // namespace qv::py
