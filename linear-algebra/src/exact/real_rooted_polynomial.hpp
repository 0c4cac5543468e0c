// The exact polynomial of a spectrum whose roots are all real, held as integers beside the power of
// ten its roots are divided by (real_rooted_spectrum.hpp works on it).
#pragma once

#include "exact/exact_polynomial_integer.hpp"
#include "exact/exact_polynomial_types.hpp"

namespace qv::la {

// A polynomial with only real roots, as integers lowest first: a positive multiple of the exact
// polynomial whose roots are the spectrum's divided by 10^exponent, with the same multiplicities.
// A matrix scaled as a whole by 1e-300 keeps its polynomial in those divided coordinates, where
// the coefficients are as short as the unscaled matrix's; multiplied back they would carry
// thousands of digits of powers of 10 into every count and every Newton step. Claims and interval
// ends stay in the spectrum's own coordinates; each operation below maps them.
struct RealRootedPolynomial {
  IntegerPolynomial coefficients;
  int exponent = 0;
};
// The same integers and the same exponent.
inline bool operator==(const RealRootedPolynomial& a, const RealRootedPolynomial& b) {
  return a.exponent == b.exponent && la_poly_equal(a.coefficients, b.coefficients);
}

}  // namespace qv::la
