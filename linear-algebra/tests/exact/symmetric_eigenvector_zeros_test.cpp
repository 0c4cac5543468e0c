// The exactly zero entries of a simple eigenvalue's eigenvector, found from the characteristic
// polynomials of the principal minors: found where they are 0, never where they are merely small,
// and none claimed where the interval holds more than one eigenvalue or a repeated one; at every
// scale alike, whether the screen modulo primes decides an entry or the exact polynomials do.
#include "exact/symmetric_eigenvector_zeros.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exact/float_range.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace symmetric_eigenvector_zeros_test {
namespace {

using py::Rational;

Rational ratio(std::int64_t num, std::int64_t den) { return Rational(num) / Rational(den); }

RationalMatrix integers(const std::vector<std::vector<std::int64_t>>& rows) {
  RationalMatrix out;
  for (const auto& row : rows) {
    std::vector<Rational> entries;
    for (std::int64_t x : row) entries.emplace_back(x);
    out.push_back(std::move(entries));
  }
  return out;
}

TEST(SymmetricEigenvectorZeros, FoundOnlyWhereExactlyZero) {
  const RationalMatrix tridiagonal = integers({{6, 1, 0}, {1, 6, 1}, {0, 1, 6}});
  // 1e-30 in place of a zero: the middle eigenvector's middle entry is then tiny but not 0.
  RationalMatrix perturbed = tridiagonal;
  perturbed[0][0] = Rational(6) + la_exact_power_of_ten(-30);
  const RationalMatrix repeated = integers({{2, 0, 0}, {0, 2, 0}, {0, 0, 5}});
  // Entries of 1e300 and 1e-300, whose polynomials have coefficients of some thousand digits: a
  // block whose eigenvector of 2 is e_3, and the same coupled by 1e-300 in the last row.
  const Rational big = la_exact_power_of_ten(300), tiny = la_exact_power_of_ten(-300);
  const RationalMatrix blocks = {{big, tiny, Rational(0)}, {tiny, Rational(1), Rational(0)}, {Rational(0), Rational(0), Rational(2)}};
  RationalMatrix coupled = blocks;
  coupled[0][2] = coupled[2][0] = tiny;
  struct Case {
    const char* name;
    RationalMatrix A;
    Rational lo, hi;
    std::vector<bool> zero;
  };
  const Case cases[] = {
      {"eigenvalue 6 of the tridiagonal", tridiagonal, ratio(11, 2), ratio(13, 2), {false, true, false}},
      {"eigenvalue 6 - sqrt 2", tridiagonal, Rational(4), Rational(5), {false, false, false}},
      {"a perturbed zero is not 0", perturbed, ratio(11, 2), ratio(13, 2), {false, false, false}},
      {"two eigenvalues in the interval", tridiagonal, Rational(4), Rational(7), {false, false, false}},
      {"a repeated eigenvalue", repeated, ratio(3, 2), ratio(5, 2), {false, false, false}},
      {"the simple eigenvalue beside a repeated one", repeated, Rational(4), Rational(6), {true, true, false}},
      {"1e300 beside 1e-300 in blocks", blocks, ratio(3, 2), ratio(5, 2), {true, true, false}},
      {"1e300 beside 1e-300 coupled", coupled, ratio(3, 2), ratio(5, 2), {false, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(la_eigenvector_zero_entries(c.A, c.lo, c.hi, {true, true, true}), c.zero) << c.name;
}

}  // namespace
}  // namespace symmetric_eigenvector_zeros_test
}  // namespace qv::la
