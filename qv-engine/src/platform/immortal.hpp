// Process-wide state that detached threads may still read while the process exits (the model, its
// documents and indexes, the reader's memo): built on first use and never destroyed, so no static
// destructor frees it under a worker that is still running.
#pragma once

#include <utility>

namespace qv::platform {

template <class T>
class Immortal {
 public:
  template <class... Args>
  explicit Immortal(Args&&... args) : value_(std::forward<Args>(args)...) {}
  // The union member is left alone: its destructor never runs.
  ~Immortal() {}
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& get() noexcept { return value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace qv::platform
