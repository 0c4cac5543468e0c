// The rounding of a Newton iterate over one denominator against its definition on each entry in
// lowest terms: fractions whose reduction moves the scale up or down, ties, entries above 1, zeros,
// and a seeded sweep of fractions sharing factors with their denominator.
#include "exact/kernels_svd_exact.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "exact/float_range.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace kernels_svd_exact_test {
namespace {

using py::Mpz;
using py::Rational;

IntegerRows over(const std::vector<std::vector<std::int64_t>>& numerators, std::int64_t denominator) {
  IntegerRows Y;
  for (const auto& row : numerators) {
    Y.num.emplace_back();
    for (std::int64_t x : row) Y.num.back().emplace_back(x);
  }
  Y.den = Mpz(denominator);
  return Y;
}

// Each entry reduced, e the largest difference of the parts' lengths, and each entry rounded to the
// nearest multiple of 2^(e - bits), ties upward.
RationalMatrix rounded_by_definition(const IntegerRows& Y, int bits) {
  RationalMatrix exact;
  std::optional<long> top;
  for (const auto& row : Y.num) {
    exact.emplace_back();
    for (const Mpz& x : row) {
      const Rational y = Rational::from_parts(x.get(), Y.den.get());
      exact.back().push_back(y);
      if (y.is_zero()) continue;
      const long e = static_cast<long>(y.numerator().bit_length()) - static_cast<long>(y.denominator().bit_length());
      top = top ? std::max(*top, e) : e;
    }
  }
  if (!top) return exact;
  const Rational unit = la_exact_power_of_two(*top - bits);
  const Rational half = Rational::from_small_canonical(1, 2);
  for (auto& row : exact)
    for (Rational& y : row) y = Rational::from_mpz((y / unit + half).floor().get()) * unit;
  return exact;
}

struct RoundingCase {
  const char* name;
  std::vector<std::vector<std::int64_t>> numerators;
  std::int64_t denominator;
  int bits;
};

TEST(ExactPolarRounding, AgreesWithTheDefinitionOnEachEntryInLowestTerms) {
  const RoundingCase cases[] = {
      // 15/9 = 5/3: the parts' lengths say 2^0, in lowest terms 2^1.
      {"reduction_raises_the_scale", {{15}}, 9, 3},
      // 9/15 = 3/5 says 2^0 but is 2^-1 in lowest terms; 7/15 sits a binade lower.
      {"reduction_lowers_the_scale", {{9, 7}}, 15, 3},
      // Two entries in the top binade, only the second (2/3) reaching one above it.
      {"the_second_of_the_top_entries_raises_it", {{9, 10}, {-9, 1}}, 15, 3},
      // 2.5 and -2.5 units: both round upward; 0 stays 0.
      {"ties_round_upward", {{5, -5}, {3, 0}}, 4, 1},
      // The unit lies above 1.
      {"entries_above_one", {{1000, -999}, {2, 1}}, 3, 2},
      {"every_entry_zero", {{0, 0}, {0, 0}}, 7, 5},
  };
  for (const auto& c : cases) {
    const IntegerRows Y = over(c.numerators, c.denominator);
    EXPECT_EQ(la_rounded_below_largest(Y, c.bits), rounded_by_definition(Y, c.bits)) << c.name;
  }
  // Fractions that share 3, 5 or 7 with their denominator, in every binade near the top.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> part(-2000, 2000);
  const std::int64_t shared[] = {3, 5, 7, 9, 15, 21};
  for (int trial = 0; trial < 300; ++trial) {
    const std::int64_t k = shared[trial % 6];
    const std::int64_t denominator = k * (1 + std::abs(part(random)) % 97);
    const IntegerRows Y = over({{k * part(random), part(random)}, {k * part(random), k * part(random)}}, denominator);
    const int bits = 1 + trial % 7;
    EXPECT_EQ(la_rounded_below_largest(Y, bits), rounded_by_definition(Y, bits)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace kernels_svd_exact_test
}  // namespace qv::la
