// The guard that printing and JSON conversion take around each container they walk: it refuses a
// container already being walked on this thread, or one nested beyond kMaxNesting.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "py/convert.hpp"
#include "py/records.hpp"

namespace qv::py {

// Each Walk tag keeps its own stack of the containers entered, innermost last, so a container that
// is being converted can still be printed in full from inside the conversion.
template <class Walk>
class ReentryGuard {
 public:
  explicit ReentryGuard(const RecordHeader* record) {
    auto& s = stack();
    entered_ = nesting_.ok() && std::find(s.begin(), s.end(), record) == s.end();
    if (entered_) s.push_back(record);
  }
  ~ReentryGuard() {
    if (entered_) stack().pop_back();
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  bool entered() const { return entered_; }

 private:
  static std::vector<const RecordHeader*>& stack() {
    thread_local std::vector<const RecordHeader*> s;
    return s;
  }
  NestingGuard nesting_;
  bool entered_ = false;
};

// A list, set or dict is walked under a shared borrow, so the walk never sees it change. A writer
// holding it meanwhile is a fault of the runtime itself, which a walk that cannot fail has no way to
// report, so the program stops.
inline void require_borrow(const SharedBorrow& borrow) {
  if (!borrow.ok()) std::abort();
}

}  // namespace qv::py
