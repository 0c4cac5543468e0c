// The scope in which one request's memo is in use on the calling thread.
#pragma once

namespace qv::la {

// A memo is owned by whoever answers a request (the dispatcher, on its stack) and put in use around
// that request's compute and check; while a scope lives, `current()` on its thread is its memo.
// Scopes nest, and outside every scope there is none, so that nothing is reused outside a request.
template <class Memo>
class RequestScope {
 public:
  explicit RequestScope(Memo& memo) : previous_(current_) { current_ = &memo; }
  ~RequestScope() { current_ = previous_; }
  RequestScope(const RequestScope&) = delete;
  RequestScope& operator=(const RequestScope&) = delete;

  // The memo in use on the calling thread, or null.
  static Memo* current() { return current_; }

 private:
  Memo* previous_;
  static inline thread_local Memo* current_ = nullptr;
};

}  // namespace qv::la
