// The sharpened root and the exact inverse iteration behind la_rounded_eigenpair. The root is a
// point X / 2^S that Newton's method in integers settles on, proved by the signs of the polynomial
// kProofSlack units either side of it; the shift stands kShiftOffset units below it, so that it is
// never the root itself (a rational eigenvalue such as 2 would leave A - shift I singular) and every
// step keeps the sign of the iterate's part along its own eigenvector.
#include "exact/exact_eigenvector.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "exact/exact_matrix.hpp"
#include "exact/exact_polynomial_integer.hpp"
#include "exact/float_range.hpp"
#include "exact/kernels_exact_inverse_iteration.hpp"
#include "exact/request_memo.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;

// The root sought lies within 2^-kRootWindow of lambda, relatively; the callers separate the
// extreme modulus from the next by a millionth, far beyond it.
constexpr std::int64_t kRootWindow = 30;
// The settled point is proved within 2^kProofSlack units of its last bit of the root.
constexpr std::int64_t kProofSlack = 4;
// The shift lies 2^kShiftOffset units below the point: beyond the proof's slack, and still some
// thousands of binary orders closer to the root than any other root is.
constexpr std::int64_t kShiftOffset = 20;
// The binary places of the root below its leading one. The part of another eigenvector that a step
// leaves is the shift's distance over a gap, times the condition of the eigenvectors' basis: 1280
// places and one for each binary order that A's entries span take it below 2^-1074 of a unit vector
// for all but the worst conditioned. Each answer is confirmed by another with kConfirmingPlaces more
// (whose part left is that much smaller), and where the two differ in a rounding, the places are
// doubled until two in turn agree.
constexpr std::int64_t kLeastPlaces = 1280;
constexpr std::int64_t kConfirmingPlaces = 1100;
constexpr std::int64_t kMostPlaces = std::int64_t{1} << 17;
// A start settles in two steps (the second only confirms the first); one that has not after this
// many lies along another eigenvector.
constexpr int kMostSteps = 6;

// The places to sharpen the root to first for A.
std::int64_t first_places(const ExactRows& A) {
  const auto range = la_binary_exponent_range(A);
  return kLeastPlaces + (range ? range->high - range->low : 0);
}

Mpz power_of_two(std::int64_t k) {
  Mpz out(1);
  mpz_mul_2exp(out.get(), out.get(), static_cast<mp_bitcnt_t>(k));
  return out;
}

// The root near lambda as X / 2^S with `places` places, proved, or nothing.
struct SharpenedRoot {
  Mpz X;
  std::int64_t S = 0;
};

std::optional<SharpenedRoot> sharpened_root(const ExactPolynomial& c, const Rational& lambda, std::int64_t places) {
  const std::int64_t S = places - la_rough_binary_exponent(lambda);
  if (S <= kShiftOffset) return std::nullopt;
  const IntegerPolynomial P = la_poly_integer_form(c);
  const Rational scaled = lambda * la_exact_power_of_two(S);
  Mpz X;
  mpz_fdiv_q(X.get(), scaled.numerator().get(), scaled.denominator().get());
  // Newton's iterates double their correct places each step from lambda's thirty or more.
  int steps = 4;
  for (std::int64_t reach = 30; reach < places; reach *= 2) ++steps;
  auto settled = la_integer_newton_settled(P, std::move(X), S, steps);
  if (!settled) return std::nullopt;
  Mpz below, above;
  mpz_sub_ui(below.get(), settled->get(), 1UL << kProofSlack);
  mpz_add_ui(above.get(), settled->get(), 1UL << kProofSlack);
  const int sign_below = la_integer_sign_at(P, below, S), sign_above = la_integer_sign_at(P, above, S);
  if (sign_below == 0 || sign_above == 0 || sign_below == sign_above) return std::nullopt;
  // Within the window about lambda, where the callers know no other root.
  const Rational point = Rational::from_mpz(settled->get()) * la_exact_power_of_two(-S);
  const Rational window = lambda.abs() * la_exact_power_of_two(-kRootWindow);
  if (compare(point, lambda - window) < 0 || compare(point, lambda + window) > 0) return std::nullopt;
  return SharpenedRoot{std::move(*settled), S};
}

std::optional<std::vector<Rational>> exact_of(const std::vector<double>& x) {
  std::vector<Rational> out;
  out.reserve(x.size());
  for (const double e : x) {
    auto r = py::float_as_ratio(e);
    if (!r) return std::nullopt;
    out.push_back(std::move(*r));
  }
  return out;
}

// The settled direction from `x` (its entries over the largest, rounded) and the solve that
// settled it, whose right-hand side is that direction itself; nothing where the steps do not settle
// or settle with no more growth than another eigenvector's.
struct SettledDirection {
  std::vector<double> direction;
  ExactShiftedSolution last;
};

py::PyResultOf<std::optional<SettledDirection>> settled_from(const ExactShiftedFactors& factors,
                                                            std::vector<double> x, std::int64_t least_growth) {
  using Result = std::optional<SettledDirection>;
  for (int step = 0; step < kMostSteps; ++step) {
    const auto b = exact_of(x);
    if (!b) return Result();
    QV_TRY(solution, la_shifted_solution_exactly(factors, *b));
    auto y = la_sized_direction_of(factors, solution);
    if (!y) return Result();
    const bool settled = step > 0 && y->direction == x;
    x = std::move(y->direction);
    if (settled)
      return y->exponent >= least_growth ? Result(SettledDirection{std::move(x), std::move(solution)}) : Result();
  }
  return Result();
}

// The pair with the root sharpened to `places`, or nothing.
py::PyResultOf<std::optional<RoundedEigenpair>> pair_at(const ExactRows& A, const ExactPolynomial& c,
                                                       const Rational& lambda, const std::vector<double>& start,
                                                       std::int64_t places) {
  using Result = std::optional<RoundedEigenpair>;
  const std::size_t n = A.size();
  const auto root = sharpened_root(c, lambda, places);
  if (!root) return Result();
  Mpz shifted;
  mpz_sub(shifted.get(), root->X.get(), power_of_two(kShiftOffset).get());
  const Rational shift = Rational::from_mpz(shifted.get()) * la_exact_power_of_two(-root->S);
  QV_TRY(factors, la_factor_shifted_exactly(A, shift));
  if (!factors) return Result();
  // Along its own eigenvector a unit start grows by the inverse of the shift's distance, about
  // 2^(places - kShiftOffset) / |lambda|; along another by the inverse of a gap at most, half as
  // many orders even for the ill-conditioned. Unit vectors follow the start: one of them has a part
  // along the eigenvector of at least 1 / sqrt(n) of it.
  const std::int64_t least_growth = places / 2 - la_rough_binary_exponent(lambda);
  for (std::size_t k = 0; k <= n; ++k) {
    std::vector<double> x = start;
    if (k > 0) {
      x.assign(n, 0.0);
      x[k - 1] = 1.0;
    }
    QV_TRY(settled, settled_from(*factors, std::move(x), least_growth));
    if (!settled) continue;
    // The unit vector of the settled direction is that of the solve which settled it, whose
    // right-hand side was the same direction: read off it, with that solve's work charged again.
    if (!py::work_step_many(settled->last.steps)) return std::unexpected(py::work_limit_error());
    auto unit = la_unit_vector_of(*factors, settled->last);
    if (!unit) return Result();
    RoundedEigenpair pair;
    pair.root = Rational::from_mpz(root->X.get()) * la_exact_power_of_two(-root->S);
    const Mpz unit_place = power_of_two(root->S);
    pair.eigenvalue = py::ratio_to_double(root->X.get(), unit_place.get());
    pair.eigenvector = std::move(*unit);
    return Result(std::move(pair));
  }
  return Result();
}

// The same doubles, the eigenvectors up to their sign.
bool same_rounding(const RoundedEigenpair& a, const RoundedEigenpair& b) {
  if (a.eigenvalue != b.eigenvalue || a.eigenvector.size() != b.eigenvector.size()) return false;
  bool same = true, opposite = true;
  for (std::size_t i = 0; i < a.eigenvector.size(); ++i) {
    same = same && a.eigenvector[i] == b.eigenvector[i];
    opposite = opposite && a.eigenvector[i] == -b.eigenvector[i];
  }
  return same || opposite;
}

}  // namespace

py::PyResultOf<std::optional<RoundedEigenpair>> la_rounded_eigenpair(const ExactRows& A, const ExactPolynomial& c,
                                                                   const Rational& lambda,
                                                                   const std::vector<double>& start) {
  using Result = std::optional<RoundedEigenpair>;
  const std::size_t n = A.size();
  if (n == 0 || start.size() != n || lambda.is_zero()) return Result();
  // c is A's own polynomial, so the rows decide it.
  return la_remembered(&RequestMemo::rounded_eigenpairs, std::make_tuple(A, lambda, start),
                       [&]() -> py::PyResultOf<Result> {
                         std::int64_t places = first_places(A);
                         std::optional<RoundedEigenpair> previous;
                         std::vector<double> from = start;
                         while (places <= kMostPlaces) {
                           QV_TRY(pair, pair_at(A, c, lambda, from, places));
                           if (!pair) return Result();
                           if (previous && same_rounding(*previous, *pair)) return pair;
                           from = pair->eigenvector;
                           places = previous ? 2 * places : places + kConfirmingPlaces;
                           previous = std::move(pair);
                         }
                         return Result();
                       });
}

}  // namespace qv::la
