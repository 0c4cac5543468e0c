// A root count asked again of a memo in use, or asked of the polynomial and circle scaled by a power
// of two, against the count made afresh: the same answer, the same steps of the work counter, and
// under a limit the same stop; and the counts themselves on multiple roots, clusters, zero roots and
// roots on the circle.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "exact_polynomial_test_support.hpp"
#include "exact/exact_polynomial.hpp"
#include "exact/float_range.hpp"
#include "exact/request_memo.hpp"
#include "py/exact.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace exact_polynomial_count_test {
namespace {

using py::Rational;
using test::from_roots;
using test::PolynomialCase;
using test::polynomial_cases;
using test::power_of_ten;

struct CountRun {
  std::optional<int> inside;
  std::uint64_t steps;
  bool limit_hit;
};

// One count under a work limit `budget` steps above the current count (none when absent).
CountRun count(const ExactPolynomial& p, const Rational& r, std::optional<std::uint64_t> budget) {
  const std::uint64_t start = py::work_steps();
  py::clear_work_limit_hit();
  if (budget) py::set_work_limit(start + *budget);
  const std::optional<int> inside = la_poly_count_roots_within(p, r);
  py::set_work_limit(UINT64_MAX);
  CountRun out{inside, py::work_steps() - start, py::work_limit_hit()};
  py::clear_work_limit_hit();
  return out;
}

// p(z / 2^k) 2^(k n): the roots times 2^k.
ExactPolynomial roots_times_power_of_two(const ExactPolynomial& p, int k) {
  ExactPolynomial q = p;
  Rational power(1);
  for (std::size_t j = q.size(); j-- > 0;) {
    q[j] = q[j] * power;
    power = power * la_exact_power_of_two(k);
  }
  return q;
}

TEST(ExactPolynomialCount, AskedAgainChargesAndStopsAsAFreshCount) {
  const Rational radii[] = {Rational(1) / Rational(3), Rational(1), Rational(3) / Rational(2), Rational(5),
                            power_of_ten(-250)};
  for (const PolynomialCase& c : polynomial_cases()) {
    if (c.p.size() < 2) continue;
    for (const Rational& r : radii) {
      const ExactPolynomial twin = roots_times_power_of_two(c.p, 70);
      const Rational twin_r = r * la_exact_power_of_two(70);
      // With no memo in use every count is made afresh.
      const CountRun whole = count(c.p, r, std::nullopt);
      const CountRun twin_whole = count(twin, twin_r, std::nullopt);
      EXPECT_EQ(whole.inside, twin_whole.inside) << c.name;
      const std::uint64_t cuts[] = {0, 1, whole.steps / 3, whole.steps - 1, whole.steps, twin_whole.steps - 1};
      std::vector<CountRun> references;
      for (const std::uint64_t cut : cuts)
        for (const bool scaled : {false, true})
          references.push_back(count(scaled ? twin : c.p, scaled ? twin_r : r, cut));
      RequestMemo memo;
      const RequestMemo::InUse in_use(memo);
      // Remembered here; every count below is answered from the memo.
      count(c.p, r, std::nullopt);
      std::size_t k = 0;
      for (const std::uint64_t cut : cuts) {
        for (const bool scaled : {false, true}) {
          const CountRun again = count(scaled ? twin : c.p, scaled ? twin_r : r, cut);
          const CountRun& reference = references[k++];
          EXPECT_EQ(again.inside, reference.inside) << c.name << ", cut " << cut << (scaled ? ", scaled" : "");
          EXPECT_EQ(again.steps, reference.steps) << c.name << ", cut " << cut << (scaled ? ", scaled" : "");
          EXPECT_EQ(again.limit_hit, reference.limit_hit) << c.name << ", cut " << cut << (scaled ? ", scaled" : "");
        }
      }
    }
  }
}

TEST(ExactPolynomialCount, AMemoServesOnlyWhileInUse) {
  const ExactPolynomial p = from_roots(Rational(1), {Rational(1) / Rational(2), Rational(3)});
  const CountRun fresh = count(p, Rational(1), std::nullopt);
  RequestMemo outer;
  {
    const RequestMemo::InUse in_use(outer);
    EXPECT_EQ(RequestMemo::in_use(), &outer);
    count(p, Rational(1), std::nullopt);
    RequestMemo inner;
    {
      const RequestMemo::InUse nested(inner);
      EXPECT_EQ(RequestMemo::in_use(), &inner);
      EXPECT_EQ(count(p, Rational(1), std::nullopt).inside, fresh.inside);
    }
    EXPECT_EQ(RequestMemo::in_use(), &outer);
  }
  EXPECT_EQ(RequestMemo::in_use(), nullptr);
  EXPECT_EQ(count(p, Rational(1), std::nullopt).inside, 1);
}

TEST(ExactPolynomialCount, CountsTheRootsInside) {
  const Rational one(1), two(2), half = Rational(1) / Rational(2);
  struct Case {
    const char* name;
    ExactPolynomial p;
    Rational r;
    std::optional<int> inside;
  };
  const Case cases[] = {
      {"a triple root inside", from_roots(one, {half, half, half, Rational(3)}), one, 3},
      {"a double zero root", from_roots(one, {Rational(0), Rational(0), two}), one, 2},
      {"a pair 1e-200 apart, circle between", from_roots(one, {one, one + power_of_ten(-199) * two}),
       one + power_of_ten(-199), 1},
      {"a root on the circle", from_roots(one, {half, one, Rational(3)}), one, std::nullopt},
      {"roots 1e-300 beside 1e300", from_roots(one, {power_of_ten(-300), -power_of_ten(300) * Rational(3)}), one, 1},
      {"roots in an inverse pair about the circle", from_roots(one, {power_of_ten(-300), -power_of_ten(300)}), one,
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(la_poly_count_roots_within(c.p, c.r), c.inside) << c.name;
    EXPECT_EQ(la_poly_count_roots_within(c.p, c.r), c.inside) << c.name << ", asked again";
  }
}

}  // namespace
}  // namespace exact_polynomial_count_test
}  // namespace qv::la
