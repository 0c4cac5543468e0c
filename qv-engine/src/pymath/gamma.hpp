// math.gamma and math.lgamma, computed here rather than taken from the maths library so that the
// values follow Python's own method everywhere: a 13-term Lanczos sum, reflection for negative x,
// exact factorials for small positive integers and Python's special values.
#pragma once

#include <cstdint>
#include <expected>

namespace qv::pymath {

// A domain failure becomes "math domain error", a range failure an overflow, in the math module.
enum class GammaFailure : std::uint8_t { Domain, Range };
using GammaResult = std::expected<double, GammaFailure>;

GammaResult pymath_gamma(double x);
// ln |gamma(x)|.
GammaResult pymath_lgamma(double x);

// The Lanczos sum for x > 0, as a ratio of two polynomials of degree 12.
double pymath_lanczos(double x);
// sin(pi x) for a finite x, exact at integers (a zero with the sign of x) and at half-integers.
double pymath_sin_pi(double x);

}  // namespace qv::pymath
