// The exact matrix's operations against their definitions entry by entry, the reading once with its
// power of ten, and the rounding to floats with the refusal of a largest entry no float holds.
#include "exact/exact_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exact/float_range.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace exact_matrix_test {
namespace {

using py::Rational;
using py::Value;

Rational ratio(std::int64_t num, std::int64_t den) { return Rational(num) / Rational(den); }

// A 3 x 2 matrix of awkward fractions, signs and a zero.
ExactMatrix sample() {
  return ExactMatrix({{ratio(1, 3), ratio(-2, 7)}, {Rational(0), ratio(5, 2)}, {ratio(-9, 11), ratio(4, 1)}});
}

TEST(ExactMatrix, OperationsFollowTheirDefinitions) {
  const ExactMatrix M = sample();
  const ExactMatrix T = M.transposed();
  ASSERT_EQ(T.rows(), 2u);
  ASSERT_EQ(T.cols(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 2; ++j) EXPECT_EQ(T[j][i], M[i][j]);
  const ExactMatrix P = T.times(M);
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t j = 0; j < 2; ++j) {
      Rational sum(0);
      for (std::size_t l = 0; l < 3; ++l) sum = sum + M[l][i] * M[l][j];
      EXPECT_EQ(P[i][j], sum) << i << ", " << j;
    }
  EXPECT_EQ(M.gram(true), P);
  EXPECT_EQ(M.gram(false), M.times(T));
  const ExactMatrix S = M.times(T).times(ExactMatrix({{ratio(1, 2), Rational(3), Rational(0)},
                                                       {Rational(-1), Rational(0), Rational(1)},
                                                       {Rational(2), ratio(1, 5), Rational(1)}}));
  const ExactMatrix H = S.symmetric_part();
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(H[i][j], (S[i][j] + S[j][i]) * ratio(1, 2)) << i << ", " << j;
  const IntegerRows integers = M.on_common_denominator();
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 2; ++j)
      EXPECT_EQ(Rational::from_mpz(integers.num[i][j].get()) / Rational::from_mpz(integers.den.get()), M[i][j]);
}

TEST(ExactMatrix, AMatrixIsReadOnceWithItsPowerOfTen) {
  struct Case {
    const char* name;
    double largest;
  };
  const Case cases[] = {{"near 1", 3.5}, {"1e300", 2e300}, {"1e-300", -7e-300}, {"subnormal", 5e-320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exact = py::float_as_ratio(c.largest);
    ASSERT_TRUE(exact.has_value());
    const ScaledExactMatrix A =
        la_scaled_exact_matrix(ExactMatrix({{*exact, *exact * ratio(1, 1000)}, {Rational(0), *exact * ratio(-1, 7)}}));
    // q is near the decimal order of the largest entry (the binary exponent's, rounded toward zero,
    // within two of it), and the division is exact.
    const double order = std::floor(std::log10(std::fabs(c.largest)));
    EXPECT_LE(std::fabs(static_cast<double>(A.q()) - order), 2.0);
    EXPECT_EQ(A.divided(), A.entries().divided_by_power_of_ten(A.q()));
    for (std::size_t i = 0; i < 2; ++i)
      for (std::size_t j = 0; j < 2; ++j)
        EXPECT_EQ(A.divided()[i][j] * la_exact_power_of_ten(A.q()), A.entries()[i][j]) << i << ", " << j;
  }
  EXPECT_EQ(la_scaled_exact_matrix(ExactMatrix({{Rational(0)}})).q(), 0);
  EXPECT_EQ(ExactMatrix({{Rational(0), la_exact_power_of_two(-300)}, {la_exact_power_of_two(40), Rational(1)}}).binary_span(),
            340);
}

TEST(ExactMatrix, FloatsAreRefusedByTheLargestEntry) {
  struct Case {
    const char* name;
    Rational largest;
    bool refused;
  };
  const Case cases[] = {
      {"fits", ratio(1, 3), false},
      {"beyond the floats", la_exact_power_of_ten(400), true},
      {"below the normal floats", la_exact_power_of_ten(-320), false},
      {"nearer 0 than any float", la_exact_power_of_ten(-330), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A small entry beside the largest rounds as it must, to 0.0 far below it.
    const ExactMatrix M({{c.largest, c.largest * la_exact_power_of_ten(-400)}});
    const py::PyResult floats = M.to_floats("U");
    ASSERT_EQ(floats.has_value(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(floats.error().kind, py::PyErrorKind::Value);
      EXPECT_NE(floats.error().message.find("U"), std::string::npos) << floats.error().message;
      continue;
    }
    const auto& row = py::seq_record(py::seq_record(*floats).items[0]).items;
    EXPECT_EQ(row[0].float_value(), c.largest.to_double());
    EXPECT_EQ(row[1].float_value(), 0.0);
  }
  const auto nan = ExactMatrix::of_floats({{1.0, std::numeric_limits<double>::quiet_NaN()}});
  EXPECT_FALSE(nan.has_value());
  const auto halves = ExactMatrix::of_floats({{0.5, -0.25}});
  ASSERT_TRUE(halves.has_value());
  EXPECT_EQ((*halves)[0][1], ratio(-1, 4));
}

}  // namespace
}  // namespace exact_matrix_test
}  // namespace qv::la
