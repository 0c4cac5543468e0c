// The exact results that one request works out more than once (spectra, root counts, least-squares
// fits and eigenpairs), owned by whoever answers it, and the one rule by which a result is answered
// again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "exact/exact_polynomial_integer.hpp"
#include "exact/exact_polynomial_types.hpp"
#include "exact/float_range.hpp"
#include "exact/real_rooted_polynomial.hpp"
#include "exact/request_scope.hpp"
#include "exact/rounded_eigenpair.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"
#include "py/work.hpp"

namespace qv::la {

// The last few results of one exact computation, each with the input it was made from and the work
// it charged.
template <class Key, class Result>
class RecentResults {
 public:
  struct Kept {
    Key key;
    Result result;
    std::uint64_t steps = 0;
  };

  const Kept* find(const Key& key) const {
    for (const Kept& kept : kept_)
      if (same(kept.key, key)) return &kept;
    return nullptr;
  }

  // Keeps `result`, dropping the oldest beyond the last few (a request asks only a handful).
  void keep(Key key, Result result, std::uint64_t steps) {
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.push_back(Kept{std::move(key), std::move(result), steps});
  }

 private:
  template <class K>
  static bool same(const K& a, const K& b) {
    return a == b;
  }
  static bool same(const IntegerPolynomial& a, const IntegerPolynomial& b) { return la_poly_equal(a, b); }

  static constexpr std::size_t kKept = 4;
  std::vector<Kept> kept_;
};

// A request decomposes one matrix more than once: the low-rank approximation's check decomposes it
// again with its rows reversed, which leaves the Gram polynomial, the singular values and (where A
// has no more columns than rows) the Gram matrix itself, and so the right singular vectors, as they
// were; the refinement of the float values and the check's judge of error2 make the same Gram
// polynomial again. It counts roots more than once too: the iteration's verdict on its eigenvalue,
// and the check's on the same polynomial and circle (the matrix as read, so both scaled by a power
// of two); on a polynomial of thousands of digits each costs a quarter of a second. On entries far
// apart in scale each of these takes a tenth of a second or more. While a memo is in use (`InUse`),
// each of these results is kept with the work it charged and, asked again, answered from the memo
// with that work charged again (la_remembered), so no answer and no counted step depends on the
// memo; nothing outlives the request.
struct RequestMemo {
  using InUse = RequestScope<RequestMemo>;
  static RequestMemo* in_use() { return InUse::current(); }

  // Root counts inside a circle by the primitive part of the count's first polynomial: two questions
  // whose polynomials are positive multiples of one another have the same answer and, past the first
  // transform, the same integers.
  RecentResults<IntegerPolynomial, std::optional<int>> root_counts;

  // Gram polynomials by A's exact rows, sorted (the polynomial does not depend on their order), and
  // the decimal exponent q of the ScaledExactMatrix it is formed on (its coordinates are E / 10^q).
  RecentResults<std::pair<RationalMatrix, DecimalExponent>, RealRootedPolynomial> gram_polynomials;
  // The singular values found exactly on a Gram polynomial, largest first.
  RecentResults<RealRootedPolynomial, std::vector<ScaledDouble>> singular_values;
  // Right singular vectors by the exact Gram matrix and the shifts.
  RecentResults<std::pair<RationalMatrix, std::vector<py::Rational>>, std::optional<std::vector<std::vector<double>>>>
      right_vectors;

  // Exact least-squares polynomial fits by the exact x, the exact y and the degree (one row each): the
  // compute solves the normal equations exactly and its check judges the rounded coefficients against
  // that same solution; made twice, on 200 points of degree 8 it is some 40 % of the whole request.
  RecentResults<RationalMatrix, py::Value> polynomial_fits;
  // Exact eigenpairs by A's exact rows, the eigenvalue they were sought near and the start: power
  // and inverse iteration's compute and check ask for the same pair where the compute kept its
  // answer, and on a graded 10 x 10 each costs a tenth of a second or more.
  RecentResults<std::tuple<RationalMatrix, py::Rational, std::vector<double>>, std::optional<RoundedEigenpair>>
      rounded_eigenpairs;

  // Characteristic polynomials by A's exact rows: a request's compute and check form A's again and
  // again (the spectrum, its refinement, the exact eigenpairs, the check's own measures), and beside
  // entries of 1e+-300 each costs some hundredths of a second. Forming one charges no work.
  RecentResults<RationalMatrix, ExactPolynomial> characteristic_polynomials;

  // The sign of det A by A's exact rows: the polar compute decides it and its check asks it again.
  RecentResults<RationalMatrix, int> determinant_signs;
};

// make() for `key`: from `table` of the memo in use where it holds the result, else made and, where
// it is made without an error and a memo is in use, kept there. A result answered from the memo
// charges at once the work its making charged (work_step_many ends where as many single steps
// would), so that a limit stops it where it stopped the first. `own_steps` are the steps of that
// work which depend on the caller's input beyond the key (a count's first transform, made on the
// polynomial asked, not on its primitive part): they are left out of the kept work and charged from
// the caller's own figure.
template <class Key, class Result, class Make>
py::PyResultOf<Result> la_remembered(RecentResults<Key, Result> RequestMemo::*table, const Key& key, Make&& make,
                                     std::uint64_t own_steps = 0) {
  RequestMemo* const memo = RequestMemo::in_use();
  if (memo == nullptr) return make();
  RecentResults<Key, Result>& results = memo->*table;
  if (const auto* kept = results.find(key)) {
    if (!py::work_step_many(own_steps + kept->steps)) return std::unexpected(py::work_limit_error());
    return kept->result;
  }
  const std::uint64_t before = py::work_steps();
  py::PyResultOf<Result> made = make();
  if (made) results.keep(key, *made, py::work_steps() - before - own_steps);
  return made;
}

}  // namespace qv::la
