// The Schur-Cohn root counts finished while one request is answered, owned by whoever answers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "exact/request_scope.hpp"

namespace qv::la {

// A request asks one count more than once: the iteration's verdict on its eigenvalue, and the
// check's on the same polynomial and circle (the matrix as read, so both scaled by a power of two);
// on a polynomial of thousands of digits each costs a quarter of a second. The answerer of a request
// owns one memo and puts it in use around the request's compute and check (`InUse`); while it is in
// use, `la_poly_count_roots_within` answers a count already finished from it and keeps each new one.
// Outside such a scope every count is made afresh. A count answered from the memo charges the work
// counter the same steps as a fresh count, and a limit stops it where it would have stopped that
// count, so no answer and no counted step depends on the memo; nothing outlives the request.
class RootCountMemo {
 public:
  // One finished count: the primitive part of its first polynomial (two questions whose polynomials
  // are positive multiples of one another have the same answer and, past the first transform, the
  // same integers), its answer, and the work charged after the first transform, in order.
  struct FinishedCount {
    IntegerPolynomial primitive;
    std::optional<int> inside;
    std::vector<std::uint64_t> later_charges;
  };

  // Puts a memo in use on the calling thread for the scope's lifetime; scopes nest.
  using InUse = RequestScope<RootCountMemo>;

  RootCountMemo() = default;
  RootCountMemo(const RootCountMemo&) = delete;
  RootCountMemo& operator=(const RootCountMemo&) = delete;

  // The memo in use on the calling thread, or null.
  static RootCountMemo* in_use() { return InUse::current(); }

  const FinishedCount* find(const IntegerPolynomial& primitive) const;
  // Keeps `count`, dropping the oldest beyond the last few (a request asks only a handful).
  void keep(FinishedCount count);

 private:
  static constexpr std::size_t kCountsKept = 4;
  std::vector<FinishedCount> counts_;
};

}  // namespace qv::la
