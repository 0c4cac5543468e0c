// A squared singular value sharpened far beyond its float by Newton's method in integers on the
// Gram polynomial, kept only where two exact signs prove it nearer its own root than any other:
// the shift of an exact inverse iteration that settles in a few steps where a float shift takes one
// step for each 16 decimal orders that a vector's entries span.
#include <gmp.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "exact/exact_polynomial_integer.hpp"
#include "exact/float_range.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;

// Newton's iterates double their correct bits each step: from a float's 53 to a few thousand in
// seven. An iteration still moving after this many steps started too far from its root.
constexpr int kMostNewtonSteps = 12;
// The settled iterate is proved within 2^kProofSlack units of its last bit of the root: a few units
// beyond the rounding of the last step, so that a root just past a half-way point still lies inside.
constexpr int kProofSlack = 4;

// X / 2^S times 10^exponent: a point of the divided coordinates in the spectrum's own.
Rational in_spectrum_coordinates(const Mpz& X, std::int64_t S, int exponent) {
  return Rational::from_mpz(X.get()) * la_exact_power_of_two(-S) * la_exact_power_of_ten(exponent);
}

}  // namespace

std::optional<Rational> la_sharpened_square(const RealRootedPolynomial& p, const ScaledDouble& sigma, int bits) {
  if (sigma.fraction <= 0.0) return std::nullopt;
  // sigma is the float nearest its value, so the value lies within a unit in its last place of it
  // (half a unit, or a quarter just above a power of two): its square lies in [lo, hi].
  const auto fraction = py::float_as_ratio(sigma.fraction);
  if (!fraction) return std::nullopt;
  const Rational center = *fraction * la_exact_power_of_two(sigma.exponent);
  const Rational unit = la_exact_power_of_two(static_cast<std::int64_t>(sigma.exponent) - 53);
  const Rational lo = (center - unit) * (center - unit), hi = (center + unit) * (center + unit);
  // A cluster or a multiple root shares the interval: Newton's method could settle on a neighbour.
  if (la_count_roots_between(p, lo, hi) != 1) return std::nullopt;
  // The start: the square in the divided coordinates, `bits` bits below its leading one.
  const Rational start = center * center * la_exact_power_of_ten(-p.exponent);
  const std::int64_t S = bits - la_rough_binary_exponent(start);
  if (S < 0) return std::nullopt;
  const Rational scaled = start * la_exact_power_of_two(S);
  Mpz X;
  mpz_fdiv_q(X.get(), scaled.numerator().get(), scaled.denominator().get());
  auto settled = la_integer_newton_settled(p.coefficients, std::move(X), S, kMostNewtonSteps);
  if (!settled) return std::nullopt;
  // Proof: p changes sign strictly between the two ends, both inside [lo, hi], which holds one root;
  // so that root lies within the slack of the point, and every other root beyond the ends.
  Mpz below, above;
  mpz_sub_ui(below.get(), settled->get(), 1UL << kProofSlack);
  mpz_add_ui(above.get(), settled->get(), 1UL << kProofSlack);
  const int sign_below = la_integer_sign_at(p.coefficients, below, S),
            sign_above = la_integer_sign_at(p.coefficients, above, S);
  if (sign_below == 0 || sign_above == 0 || sign_below == sign_above) return std::nullopt;
  if (compare(in_spectrum_coordinates(below, S, p.exponent), lo) < 0 ||
      compare(in_spectrum_coordinates(above, S, p.exponent), hi) > 0)
    return std::nullopt;
  return Rational::from_mpz(settled->get()) * la_exact_power_of_two(-S);
}

}  // namespace qv::la
