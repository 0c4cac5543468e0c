// math.fsum: exact cancellation, the half-even fix-up across partials, infinities, NaNs and
// intermediate overflow as Python gives them, and the errors of collecting and converting the elements.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "pymath/math.hpp"
#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace fsum_test {
namespace {

using namespace test;

PyResult intermediate_overflow() { return fails(PyErrorKind::Overflow, "intermediate overflow in fsum"); }

struct Case {
  const char* name;
  Value iterable;
  PyResult want;
};

TEST(PymathFsum, Sums) {
  std::vector<Value> tenths(10, f(0.1));
  const Case cases[] = {
      {"ten tenths", list(tenths), f(1.0)},
      {"cancellation keeps the small terms", list({f(1e100), f(1.0), f(-1e100), f(1e-100)}), f(1.0)},
      {"half-even across partials", list({f(1e-16), f(1.0), f(1e16)}), f(1.0000000000000002e16)},
      {"a half-way sum with nothing below rounds to even", list({f(1e16), f(1.0)}), f(1e16)},
      {"negative half-even", list({f(-1e-16), f(-1.0), f(-1e16)}), f(-1.0000000000000002e16)},
      {"the empty sum", list({}), f(0.0)},
      // One element is returned unchanged, sign of a zero included (Python drops zero partials
      // and gives 0.0).
      {"one negative zero", list({f(-0.0)}), f(-0.0)},
      {"exact cancellation to zero", list({f(1.0), f(-1.0)}), f(0.0)},
      {"every numeric kind, exactly", py::make_tuple({power(2, 70), b(true), i(2), fraction(1, 2), power(2, 70, 0, -1)}),
       f(3.5)},
      {"thirds as Fractions", list({fraction(1, 3), fraction(1, 3), fraction(1, 3)}), f(1.0)},
      {"a lone infinity", list({f(kInf)}), f(kInf)},
      {"an infinity among others", list({f(kInf), f(1.0)}), f(kInf)},
      {"infinities of one sign", list({f(-kInf), f(2.0), f(-kInf)}), f(-kInf)},
      {"opposite infinities", list({f(kInf), f(-kInf)}), f(kNan)},
      // Python's own words for the one overflow it names.
      {"intermediate overflow", list({f(1e308), f(1e308)}), intermediate_overflow()},
      {"overflow that later terms would undo is still an overflow", list({f(1e308), f(1e308), f(-1e308)}),
       intermediate_overflow()},
      {"overflow after an infinity", list({f(kInf), f(1e308), f(1e308)}), intermediate_overflow()},
      {"a NaN element", list({f(1.0), f(kNan)}), f(kNan)},
      {"a NaN beside an infinity", list({f(kNan), f(kInf)}), f(kNan)},
      {"not iterable", i(5), fails(PyErrorKind::Type, "object is not iterable")},
      {"a text element", list({f(1.0), text("2")}), not_a_number()},
      {"an element beyond the doubles", list({power(10, 400)}), overflow()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_result(py_fsum(c.iterable), c.want));
  }
}


// The sum of plain doubles first tries a compensated sum that it keeps only when it can prove it
// correctly rounded; it must give what the partials give on every input, the close calls included:
// half-way totals, cancellation down to subnormals, large and tiny terms, zeros of both signs.
std::vector<double> random_terms(std::mt19937_64& random) {
  const std::size_t n = 1 + random() % 12;
  // Half the lists hold terms of like size only, which the fixed-point sum takes.
  const bool like_sizes = random() % 2 == 0;
  std::vector<double> terms;
  for (std::size_t k = 0; k < n; ++k) {
    if (like_sizes) {
      const std::uint64_t pick = random() % 3;
      if (pick == 0) terms.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 12) - 60));
      else if (pick == 1) terms.push_back(terms.empty() ? 0x1p-10 : -terms[random() % terms.size()]);
      else terms.push_back(std::ldexp(1.0, static_cast<int>(random() % 60) - 60));
      continue;
    }
    switch (random() % 6) {
      case 0: terms.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 20001) - 10000) / 1000.0); break;
      case 1: {  // any finite double with an exponent near 0, 1e16 or the subnormal range
        const std::uint64_t exponents[] = {1023, 1023 + 53, 1023 - 60, 1, 0};
        const std::uint64_t e = exponents[random() % 5];
        terms.push_back(std::bit_cast<double>((random() & 0x800FFFFFFFFFFFFFull) | (e << 52)));
        break;
      }
      case 2: terms.push_back(terms.empty() ? 1.0 : -terms[random() % terms.size()]); break;  // cancellation
      case 3: terms.push_back(std::bit_cast<double>(random() % 4 == 0 ? 0x8000000000000000ull : 0x1ull)); break;
      case 4: terms.push_back(std::ldexp(1.0, static_cast<int>(random() % 120) - 60)); break;  // ties
      default: terms.push_back(1e300 * static_cast<double>(random() % 3)); break;
    }
  }
  return terms;
}

TEST(PymathFsum, PlainDoublesSumAsThePartialsDo) {
  std::mt19937_64 random(20261215);
  for (int round = 0; round < 200000; ++round) {
    const std::vector<double> terms = random_terms(random);
    std::vector<Value> values;
    for (const double x : terms) values.push_back(f(x));
    const PyResult partials = py_fsum(list(values));
    const py::PyResultOf<double> fast = pymath_fsum_doubles(std::span<const double>(terms));
    ASSERT_EQ(partials.has_value(), fast.has_value()) << round;
    if (!fast) {
      ASSERT_EQ(partials.error(), fast.error()) << round;
    } else {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(partials->float_value()), std::bit_cast<std::uint64_t>(*fast)) << round;
    }
  }
  const std::vector<std::vector<double>> close_calls = {
      {1e16, 1.0}, {1e16, 1.0, 1e-16}, {1e-16, 1.0, 1e16}, {0x1p53, 1.0, -0x1p-60}, {0x1p53, 1.0, 0x1p-60},
      {0.1, 0.2, -0.3}, {1.0, 0x1p-53, 0x1p-106}, {-0.0, -0.0}, {0x1p-1074, -0x1p-1074, 0x1p-1074}, {1e308, -1e308, 1.0},
  };
  for (const std::vector<double>& terms : close_calls) {
    std::vector<Value> values;
    for (const double x : terms) values.push_back(f(x));
    const PyResult partials = py_fsum(list(values));
    const py::PyResultOf<double> fast = pymath_fsum_doubles(std::span<const double>(terms));
    ASSERT_TRUE(partials && fast);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(partials->float_value()), std::bit_cast<std::uint64_t>(*fast)) << terms[0];
  }
}

}  // namespace
}  // namespace fsum_test
}  // namespace qv::pymath
