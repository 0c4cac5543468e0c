// A squared singular value sharpened from its float lands within its bits of its own root, on a
// polynomial kept in divided coordinates as well, and is refused where its float's interval holds
// another root: a multiple root, a cluster closer than a unit in the last place, or sigma = 0.
#include "exact/real_rooted_spectrum.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "exact_polynomial_test_support.hpp"
#include "py/convert.hpp"

namespace qv::la {
namespace real_rooted_sharpened_root_test {
namespace {

using py::Rational;

constexpr int kBits = 640;

// The polynomial whose roots are the squares given times 10^e, in the divided coordinates of 10^e.
RealRootedPolynomial with_squares(const std::vector<Rational>& squares, int e) {
  RealRootedPolynomial p = la_real_rooted(test::from_roots(Rational(1), squares));
  p.exponent = e;
  return p;
}

TEST(RealRootedSharpenedRoot, LandsOnItsOwnRootOrRefuses) {
  const Rational one(1);
  const Rational third = one / Rational(3);
  const Rational two(2);
  struct Case {
    const char* name;
    std::vector<Rational> squares;  // ascending
    std::size_t place;              // of the square sharpened, in the ascending list
    bool sharpened;
  };
  const std::vector<Case> cases{
      {"an irrational sigma", {third, two, Rational(5)}, 1, true},
      {"the smallest of three", {third, two, Rational(5)}, 0, true},
      {"a root on a float", {Rational(4), Rational(9)}, 0, true},
      {"a double root", {two, two, Rational(5)}, 1, false},
      {"a cluster within a unit", {two, two + two * *py::float_as_ratio(0x1p-62)}, 1, false},
      {"sigma 0", {Rational(0), two}, 0, false},
  };
  for (int e : {0, -250, 250}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " times 10^" + std::to_string(e));
      const RealRootedPolynomial p = with_squares(c.squares, e);
      const NearestRoots sigma = la_nearest_roots(p, true, std::nullopt);
      ASSERT_EQ(sigma.values.size(), c.squares.size());
      const auto sharpened = la_sharpened_square(p, sigma.values[c.place], kBits);
      ASSERT_EQ(sharpened.has_value(), c.sharpened);
      if (!sharpened) continue;
      // The root lies within 2^(8 - kBits) of the number, in the divided coordinates.
      const Rational& y = *sharpened;
      const Rational reach = y * la_exact_power_of_two(8 - kBits);
      EXPECT_LE(compare((y - c.squares[c.place]).abs(), reach), 0);
      if (c.name == std::string("a root on a float")) {
        EXPECT_EQ(compare(y, c.squares[c.place]), 0);
      }
    }
  }
}

}  // namespace
}  // namespace real_rooted_sharpened_root_test
}  // namespace qv::la
