// The capabilities built on singular vectors, over the matrices whose float SVD fails: nearly
// rank-deficient symmetric matrices, near rank-one matrices and repeated singular values, each at
// scale 1, 1e-200 and 1e200. Every request is answered and passes its check, or is refused for a
// reason the entries give (a tie, a factor no float can hold); never withheld, never the sweeps'
// own refusals. Also the values far below the floats that a float method showed as 0.0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/common/capability.hpp"
#include "json/json.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/eigen/eigenvalues.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "exact/exact_definiteness.hpp"
#include "exact/kernels_svd_exact.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace singular_vector_fallback_test {
namespace {

using Matrix = std::vector<std::vector<double>>;
using py::PyResult;

const CapabilityUnderTest kPolar{{"A"}, la_polar_decomposition_compute, la_polar_decomposition_check};
const CapabilityUnderTest kLowRank{{"A", "k"}, la_low_rank_approximation_compute, la_low_rank_approximation_check};

// The capability as the dispatcher runs it: compute and check, then the exact route where the
// sweeps fail; `taken` counts the requests the route answered or refused.
pack::NativeResult run_with_exact_route(const CapabilityUnderTest& capability, ExactRouteFn route,
                                        const pack::InputMap& inputs, int& taken) {
  pack::NativeResult first = run_capability(capability, inputs);
  auto exact = route(first, inputs);
  if (!exact) return first;
  ++taken;
  return std::move(*exact);
}

// Uniform in [-1, 1) from the generator's raw bits, the same on every platform.
double uniform(std::mt19937_64& g) { return static_cast<double>(g() >> 11) * 0x1p-52 - 1.0; }

// Q diag(d) Q^T with Q the Householder reflection of a random vector: symmetric, with the
// eigenvalues d up to the rounding of its entries.
Matrix symmetric_with(const std::vector<double>& d, std::mt19937_64& g) {
  const std::size_t n = d.size();
  std::vector<double> w(n);
  double ww = 0.0;
  for (double& x : w) {
    x = uniform(g);
    ww += x * x;
  }
  Matrix Q(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) Q[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * w[i] * w[j] / ww;
  Matrix A(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < n; ++k) sum += Q[i][k] * d[k] * Q[j][k];
      A[i][j] = A[j][i] = sum;
    }
  return A;
}

// u v^T plus a perturbation of `size`.
Matrix near_rank_one(std::size_t m, std::size_t n, double size, std::mt19937_64& g) {
  std::vector<double> u(m), v(n);
  for (double& x : u) x = uniform(g);
  for (double& x : v) x = uniform(g);
  Matrix A(m, std::vector<double>(n));
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < n; ++j) A[i][j] = u[i] * v[j] + size * uniform(g);
  return A;
}

Matrix scaled(Matrix A, double s) {
  for (auto& row : A)
    for (double& x : row) x *= s;
  return A;
}

struct Family {
  const char* name;
  Matrix A;
};

std::vector<Family> families() {
  std::mt19937_64 g(20261217);
  std::vector<Family> out;
  out.push_back({"symmetric, one eigenvalue 1e-25", symmetric_with({2.0, -1.5, 1e-25}, g)});
  out.push_back({"symmetric, three tiny eigenvalues", symmetric_with({1.0, 3e-12, -2e-20, 1e-28, 2.5}, g)});
  out.push_back({"symmetric 8 x 8, tiny pair", symmetric_with({1, 2, 3, 4, 5, 6, 1e-22, 3e-22}, g)});
  out.push_back({"near rank one 3 x 3, 1e-20", near_rank_one(3, 3, 1e-20, g)});
  out.push_back({"near rank one 6 x 4, 1e-30", near_rank_one(6, 4, 1e-30, g)});
  out.push_back({"near rank one 3 x 7, 1e-18", near_rank_one(3, 7, 1e-18, g)});
  out.push_back({"near rank one 10 x 10, 1e-24", near_rank_one(10, 10, 1e-24, g)});
  // sigma_1 = sigma_2 up to rounding: k = 1 is a tie, k = 2 is not.
  out.push_back({"repeated top values", symmetric_with({2.0, 2.0, 1.0, 1e-22}, g)});
  out.push_back({"repeated tiny values", symmetric_with({3.0, 1.0, 1e-21, -1e-21}, g)});
  return out;
}

bool is_refusal(const pack::NativeResult& r, std::string_view text) {
  const auto* refused = std::get_if<pack::Refused>(&r);
  return refused != nullptr && refused->message == text;
}

// Answered within the engine's bound, or refused with one of `allowed`.
void expect_answered_or(const pack::NativeResult& r, std::initializer_list<std::string_view> allowed,
                        const std::string& where) {
  if (const auto* refused = std::get_if<pack::Refused>(&r)) {
    bool known = false;
    for (std::string_view text : allowed) known = known || refused->message == text;
    EXPECT_TRUE(known) << where << ": " << refused->message;
    return;
  }
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(r)) << where << ": " << describe_outputs(r);
  EXPECT_LE(residual_of(r), 1e-9) << where << ": " << describe_outputs(r);
}

std::vector<double> output(const pack::NativeResult& r, std::string_view symbol) {
  for (const auto& [name, value] : std::get<pack::Solved>(r).outputs)
    if (name == symbol) return numbers_of(value).value_or(std::vector<double>{});
  return {};
}

// got within `tolerance` of want times `scale`, relative to want's largest entry.
void expect_scaled(const std::vector<double>& got, const std::vector<double>& want, double scale, double tolerance,
                   const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  double largest = 0.0;
  for (double x : want) largest = std::fmax(largest, std::fabs(x));
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_LE(std::fabs(got[i] / scale - want[i]), tolerance * largest) << where << " [" << i << "]";
}

constexpr double kScales[] = {1.0, 1e-200, 1e200};

TEST(SingularVectorFallback, LowRankAnswersEveryRankOrRefusesATie) {
  int taken = 0;
  for (const Family& family : families()) {
    const std::size_t r = std::min(family.A.size(), family.A[0].size());
    for (std::size_t k = 1; k <= r; ++k) {
      std::vector<pack::NativeResult> at_scale;
      for (double s : kScales) {
        const std::string where = std::string(family.name) + ", k = " + std::to_string(k) + ", scale " +
                                  std::to_string(std::log10(s));
        const pack::InputMap inputs{{"A", scaled(family.A, s)}, {"k", static_cast<std::int64_t>(k)}};
        pack::NativeResult answer =
            run_with_exact_route(kLowRank, la_low_rank_approximation_exact_route, inputs, taken);
        expect_answered_or(answer, {kLowRankTie}, where);
        if (std::holds_alternative<pack::Solved>(answer)) {
          const double error2 = output(answer, "error2").at(0), errorF = output(answer, "errorF").at(0);
          EXPECT_LE(error2, errorF) << where;
          if (k == r) {
            EXPECT_EQ(errorF, 0.0) << where;
          }
        }
        at_scale.push_back(std::move(answer));
      }
      // A scaled matrix is the same problem: the same verdict, and an approximation that is the
      // unscaled one scaled (well determined wherever sigma_k stands clear of sigma_(k+1)).
      for (std::size_t i = 1; i < at_scale.size(); ++i) {
        EXPECT_EQ(at_scale[i].index(), at_scale[0].index()) << family.name << ", k = " << k;
        if (k == 1 && std::holds_alternative<pack::Solved>(at_scale[0]) &&
            std::holds_alternative<pack::Solved>(at_scale[i]))
          expect_scaled(output(at_scale[i], "approximation"), output(at_scale[0], "approximation"), kScales[i],
                        1e-12, std::string(family.name) + ", scaled approximation");
      }
    }
  }
  // The families are chosen so that the sweeps fail some of them: the route is not left untried.
  EXPECT_GT(taken, 0);
}

TEST(SingularVectorFallback, PolarFactorsPassTheirCheckOrAreRefusedForFloats) {
  int taken = 0;
  for (const Family& family : families()) {
    if (family.A.size() != family.A[0].size()) continue;
    std::vector<pack::NativeResult> at_scale;
    for (double s : kScales) {
      const std::string where = std::string(family.name) + ", scale " + std::to_string(std::log10(s));
      pack::NativeResult answer =
          run_with_exact_route(kPolar, la_polar_decomposition_exact_route, {{"A", scaled(family.A, s)}}, taken);
      expect_answered_or(answer, {kPolarSingularInFloats}, where);
      at_scale.push_back(std::move(answer));
    }
    // P = (A^T A)^(1/2) moves no more than A does: the scaled answers are the unscaled one scaled.
    for (std::size_t i = 1; i < at_scale.size(); ++i)
      if (std::holds_alternative<pack::Solved>(at_scale[0]) && std::holds_alternative<pack::Solved>(at_scale[i]))
        expect_scaled(output(at_scale[i], "P"), output(at_scale[0], "P"), kScales[i], 1e-12,
                      std::string(family.name) + ", scaled P");
  }
  EXPECT_GT(taken, 0);
}

// An answer that passes its check is the answer, and a refusal of the capability's own stands: the
// route takes only the sweeps' failures.
TEST(SingularVectorFallback, TheExactRouteTakesOnlyTheSweepsFailures) {
  const pack::InputMap low_rank{{"A", Matrix{{3, 0}, {0, 1}}}, {"k", std::int64_t{1}}};
  EXPECT_FALSE(la_low_rank_approximation_exact_route(run_capability(kLowRank, low_rank), low_rank).has_value());
  const pack::InputMap polar{{"A", Matrix{{0, -2}, {1, 0}}}};
  EXPECT_FALSE(la_polar_decomposition_exact_route(run_capability(kPolar, polar), polar).has_value());
  const pack::InputMap tie{{"A", Matrix{{1, 0}, {0, 1}}}, {"k", std::int64_t{1}}};
  const pack::NativeResult refused = run_capability(kLowRank, tie);
  EXPECT_TRUE(is_refusal(refused, kLowRankTie));
  EXPECT_FALSE(la_low_rank_approximation_exact_route(refused, tie).has_value());
  // The sweeps' own refusals are taken over (no convergence is rare enough to stand in for here).
  for (std::string_view sweeps : {kSvdNotConverged, kSvdBeyondScale}) {
    const pack::NativeResult first = pack::Refused{std::string(sweeps)};
    const auto low = la_low_rank_approximation_exact_route(first, low_rank);
    ASSERT_TRUE(low.has_value());
    EXPECT_EQ(describe_outputs(*low), "approximation=[[3.0,0.0],[0.0,0.0]] error2=1.0 errorF=1.0");
    const auto factors = la_polar_decomposition_exact_route(first, polar);
    ASSERT_TRUE(factors.has_value());
    EXPECT_EQ(describe_outputs(*factors), "U=[[0.0,-1.0],[1.0,0.0]] P=[[1.0,0.0],[0.0,2.0]]");
  }
}

// The exact routes' kernels on matrices whose factors are known exactly: E = Q D with Q a rational
// orthogonal matrix and D diagonal, so the polar factor is Q and the right singular vectors are the
// unit vectors, with sigma_1 / sigma_n = 3e20, beyond what the float sweeps resolve.
RationalMatrix rational_rows(const std::vector<std::vector<std::int64_t>>& numerators, std::int64_t denominator) {
  RationalMatrix out;
  for (const auto& row : numerators) {
    out.emplace_back();
    for (std::int64_t x : row) out.back().push_back(py::Rational(x) / py::Rational(denominator));
  }
  return out;
}

RationalMatrix times_diagonal(RationalMatrix Q, const std::vector<py::Rational>& d) {
  for (auto& row : Q)
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = row[j] * d[j];
  return Q;
}

TEST(SingularVectorFallback, ExactKernelsFindTheKnownFactorsOfANearlySingularMatrix) {
  const RationalMatrix Q = rational_rows({{1, 2, 2}, {2, 1, -2}, {2, -2, 1}}, 3);
  const py::Rational tiny = py::Rational(1) / py::Rational(100000) / py::Rational(1000000000000000);  // 1e-20
  const RationalMatrix E = times_diagonal(Q, {py::Rational(1), tiny, py::Rational(3)});
  const auto factor = la_exact_polar_factor(E, 53 + 70 + 35 + 64, 53 + 2 * 70 + 64);
  ASSERT_TRUE(factor.has_value() && factor->has_value());
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      EXPECT_EQ((**factor)[i][j].to_double(), Q[i][j].to_double()) << i << ", " << j;
  // sigma^2 = 9, 1, 1e-40, largest first; each vector the unit vector of its column of D.
  const auto vectors = la_exact_right_singular_vectors(E, {py::Rational(9), py::Rational(1), tiny * tiny});
  ASSERT_TRUE(vectors.has_value() && vectors->has_value());
  const std::size_t column_of[] = {2, 0, 1};
  for (std::size_t t = 0; t < 3; ++t)
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(std::fabs((**vectors)[t][i]), i == column_of[t] ? 1.0 : 0.0, 1e-15) << t << ", " << i;
  // A symmetric positive definite matrix is its own P: the factor is I, its zeros exact.
  const RationalMatrix spd = rational_rows({{1, 3000, 9000000}, {3000, 9000001, 27000003000},
                                            {9000000, 27000003000, 81000009000001}}, 1);
  const auto identity = la_exact_polar_factor(spd, 53 + 80 + 40 + 64, 53 + 2 * 80 + 64);
  ASSERT_TRUE(identity.has_value() && identity->has_value());
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ((**identity)[i][j], py::Rational(i == j ? 1 : 0)) << i << ", " << j;
}

// A nonzero value far below the floats is refused with its size, never shown as 0.0; a value that
// is 0 stays 0.0.
// A polar factor whose entries lie far apart: P = [[2e-300, 1e-300], [1e-300, 1e300]] is positive
// definite in floats as it stands, but scaled down by |A| its small entries fall below the floats
// and its first pivot reads 0, which once withheld the sweeps' answer and refused the exact one.
TEST(SingularVectorFallback, PolarFactorsFarApartInScaleAreAnswered) {
  int taken = 0;
  const Matrix A{{1e-300, 1e300}, {2e-300, 3}};
  const pack::NativeResult answer = run_with_exact_route(kPolar, la_polar_decomposition_exact_route, {{"A", A}}, taken);
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(answer)) << describe_outputs(answer);
  EXPECT_EQ(output(answer, "U"), (std::vector<double>{-3e-300, 1.0, 1.0, 3e-300}));
  EXPECT_EQ(output(answer, "P"), (std::vector<double>{2e-300, 1e-300, 1e-300, 1e300}));
}

// A start with no part along the vector sought: the start x_i = 1 / (i + 1), normalised, is exactly
// orthogonal to (1, -2, 0), so inverse iteration for sigma_1 = sqrt(5) stays among the other two
// vectors; the iteration must see that and start again. The matrix whose check once withheld its
// answer so (the reversed columns' start was orthogonal to sigma_1's vector but for its rounding),
// and refused it as too far apart in scale, is answered: A_1 as 2,000 digits give it.
TEST(SingularVectorFallback, AStartWithNoPartAlongItsVectorIsReplaced) {
  const RationalMatrix E = rational_rows({{1000, -2000, 0}, {2, 1, 0}, {0, 0, 1}}, 1000);
  const py::Rational nearly_five = py::Rational(5) + py::Rational(5) * la_exact_power_of_two(-52);
  const auto vectors = la_exact_right_singular_vectors(E, {nearly_five});
  ASSERT_TRUE(vectors.has_value() && vectors->has_value());
  const double unit = 1.0 / std::sqrt(5.0);
  const double expected[] = {unit, 2 * unit, 0.0};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs((**vectors)[0][i]), expected[i], 1e-15) << i;
  int taken = 0;
  const Matrix A{{6e300, -2, -2e300}, {5e150, 8e-150, -1e-20}, {0, 0, 4e-20}};
  const pack::NativeResult answer = run_with_exact_route(kLowRank, la_low_rank_approximation_exact_route,
                                                         {{"A", A}, {"k", std::int64_t{1}}}, taken);
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(answer)) << describe_outputs(answer);
  const std::vector<double> exact{6e300, -2, -2e300, 4.5e150, -1.5e-150, -1.5e150, -1.2e-20, 4e-321, 4e-21};
  const std::vector<double> approximation = output(answer, "approximation");
  ASSERT_EQ(approximation.size(), exact.size());
  for (std::size_t i = 0; i < exact.size(); ++i)
    EXPECT_NEAR(approximation[i], exact[i], 1e-15 * std::fabs(exact[i])) << i;
  EXPECT_EQ(output(answer, "error2"), (std::vector<double>{1.5811388300841897e150}));
}

// sigma = 0 of a singular E is sought with the shift 0, which is factored moved off the root: its
// vector grows by the inverse of the moved shift alone (2^120 over a trace near 2^200 here), and is
// found, not taken for another value's.
TEST(SingularVectorFallback, AZeroShiftFindsTheNullVector) {
  const py::Rational big = py::Rational(3) * la_exact_power_of_two(100);
  const RationalMatrix E{{big, py::Rational(0)}, {py::Rational(0), py::Rational(0)}};
  const auto vectors = la_exact_right_singular_vectors(E, {big * big, py::Rational(0)});
  ASSERT_TRUE(vectors.has_value() && vectors->has_value());
  EXPECT_EQ(std::fabs((**vectors)[1][0]), 0.0);
  EXPECT_EQ(std::fabs((**vectors)[1][1]), 1.0);
}

TEST(SingularVectorFallback, ValuesBelowTheFloatsAreRefusedNotShownAsZero) {
  const CapabilityUnderTest eigenvalues{{"A"}, la_symmetric_eigenvalues_compute, la_symmetric_eigenvalues_check};
  const CapabilityUnderTest singular_values{{"A"}, la_singular_values_compute, la_singular_values_check};
  const Matrix tiny{{1, 1e-170}, {1e-170, 0}};
  const std::string below = "smaller than the smallest number this program can represent (about 5e-324): it is "
                            "effectively zero";
  EXPECT_TRUE(is_refusal(run_capability(eigenvalues, {{"A", tiny}}),
                         "with these inputs, eigenvalues comes out at about 1e-341, " + below));
  EXPECT_TRUE(is_refusal(run_capability(singular_values, {{"A", tiny}}),
                         "with these inputs, singular_values comes out at about 1e-340, " + below));
  // The low-rank error is sigma_2 = 1e-340; the polar P has an entry of 2e-340 on its diagonal,
  // which rounds to 0.0 and leaves it semidefinite in floats (the sweeps' P fails its check).
  int taken = 0;
  EXPECT_TRUE(is_refusal(run_with_exact_route(kLowRank, la_low_rank_approximation_exact_route,
                                              {{"A", tiny}, {"k", std::int64_t{1}}}, taken),
                         "with these inputs, error2 comes out at about 1e-340, " + below));
  EXPECT_TRUE(is_refusal(run_with_exact_route(kPolar, la_polar_decomposition_exact_route, {{"A", tiny}}, taken),
                         kPolarSingularInFloats));
  const Matrix singular{{1, 0}, {0, 0}};
  const pack::NativeResult zero = run_capability(eigenvalues, {{"A", singular}});
  ASSERT_TRUE(std::holds_alternative<pack::Solved>(zero)) << describe_outputs(zero);
  EXPECT_EQ(output(zero, "eigenvalues"), (std::vector<double>{0.0, 1.0}));
}

// ---- faults injected into the examples' answers, at every scale ---------------------------------

// A Solved answer's matrix output, `columns` entries to a row.
Matrix matrix_output(const pack::NativeResult& r, std::string_view symbol, std::size_t columns) {
  const std::vector<double> entries = output(r, symbol);
  Matrix M;
  for (std::size_t i = 0; i + columns <= entries.size(); i += columns)
    M.emplace_back(entries.begin() + static_cast<std::ptrdiff_t>(i),
                   entries.begin() + static_cast<std::ptrdiff_t>(i + columns));
  return M;
}

RationalMatrix exact_rows(const Matrix& M) {
  RationalMatrix out;
  for (const auto& row : M) {
    out.emplace_back();
    for (double x : row) out.back().push_back(*py::float_as_ratio(x));
  }
  return out;
}

bool withheld(const pack::NativeResult& r) { return la_check_withheld(r); }

// The polar example of a matrix with det A > 0 as typed whose sweeps' U has det -1, with a P that
// passes the Cholesky test in floats: each scale is answered with det U = 1 and an exactly
// semidefinite P, or refused as singular to working precision; the sweeps' reflected answer is
// withheld, and so is a millionth off in U or in P's largest entry.
TEST(SingularVectorFallback, APolarFactorOfTheWrongSignIsWithheld) {
  const Matrix A{{-2.4500000000000000e+01, -1.8500000000000001e+00, -2.0100000000000001e+01, 8.8571428571428577e+00},
                 {6.0750000000000000e+01, -3.3399999999999999e+00, 4.4369999999999997e+01, -9.7642857142857142e+00},
                 {1.6957142857142856e+01, 1.8757142857142857e+00, 1.5357142857142858e+01, 1.5142857142857142e+00},
                 {-1.2766666666666667e+01, 3.3599999999999999e+00, -5.7999999999999998e+00, 1.1947619047619048e+01}};
  int taken = 0, reflected = 0;
  const auto polar = [](const Matrix& U, const Matrix& P) {
    return PyResult(result_dict({{"U", float_rows(U)}, {"P", float_rows(P)}}));
  };
  for (double s : kScales) {
    const std::string where = "scale " + std::to_string(std::log10(s));
    const pack::InputMap inputs{{"A", scaled(A, s)}};
    const pack::NativeResult sweeps = run_capability(kPolar, inputs);
    if (std::holds_alternative<pack::Solved>(sweeps) &&
        la_exact_determinant_sign(exact_rows(matrix_output(sweeps, "U", 4))) != 1) {
      ++reflected;
      EXPECT_TRUE(withheld(sweeps)) << where;
    }
    const pack::NativeResult answer = run_with_exact_route(kPolar, la_polar_decomposition_exact_route, inputs, taken);
    expect_answered_or(answer, {kPolarSingularInFloats}, where);
    if (!std::holds_alternative<pack::Solved>(answer)) continue;
    const Matrix U = matrix_output(answer, "U", 4), P = matrix_output(answer, "P", 4);
    EXPECT_EQ(la_exact_determinant_sign(exact_rows(U)), 1) << where;
    EXPECT_TRUE(la_exactly_semidefinite(exact_rows(P))) << where;
    Matrix U_off = U;
    U_off[1][2] *= 1 + 1e-6;
    EXPECT_TRUE(withheld(kPolar.check(polar(U_off, P), inputs))) << where;
    Matrix P_off = P;
    P_off[0][0] *= 1 + 1e-6;
    EXPECT_TRUE(withheld(kPolar.check(polar(U, P_off), inputs))) << where;
    EXPECT_FALSE(withheld(kPolar.check(polar(U, P), inputs))) << where;
  }
  EXPECT_GT(reflected, 0);
}

// errorF = sqrt(sigma_(k+1)^2 + ... + sigma_r^2), judged on the exact values, in the sweeps' route
// and the exact route alike: a thousandth or a millionth off is withheld however far the tail lies
// below |A|_F (Hilbert 8 at k = 7, sigma_8 near 1e-10; rank one plus 1e-12).
TEST(SingularVectorFallback, AFaultInTheFrobeniusErrorIsWithheld) {
  std::mt19937_64 g(63);
  Matrix hilbert(8, std::vector<double>(8));
  for (std::size_t i = 0; i < 8; ++i)
    for (std::size_t j = 0; j < 8; ++j) hilbert[i][j] = 1.0 / static_cast<double>(i + j + 1);
  struct Example {
    const char* name;
    Matrix A;
    std::int64_t k;
  };
  const std::vector<Family> nearly_deficient = families();
  const Example examples[] = {
      {"Hilbert 8, k = 7", hilbert, 7},
      {"rank one plus 1e-12", near_rank_one(5, 4, 1e-12, g), 1},
      {"rank one plus 1e-12, k = 2", near_rank_one(4, 6, 1e-12, g), 2},
      {nearly_deficient[4].name, nearly_deficient[4].A, 1},
      {nearly_deficient[1].name, nearly_deficient[1].A, 2},
  };
  int taken = 0, by_sweeps = 0, by_exact = 0;
  for (const Example& example : examples)
    for (double s : kScales) {
      const std::string where = std::string(example.name) + ", scale " + std::to_string(std::log10(s));
      const pack::InputMap inputs{{"A", scaled(example.A, s)}, {"k", example.k}};
      const int before = taken;
      const pack::NativeResult answer =
          run_with_exact_route(kLowRank, la_low_rank_approximation_exact_route, inputs, taken);
      ASSERT_TRUE(std::holds_alternative<pack::Solved>(answer)) << where << ": " << describe_outputs(answer);
      ASSERT_LE(residual_of(answer), 1e-9) << where;
      const bool exact = taken > before;
      ++(exact ? by_exact : by_sweeps);
      const CheckFn check = exact ? la_low_rank_approximation_exact_check : la_low_rank_approximation_check;
      const Matrix B = matrix_output(answer, "approximation", example.A[0].size());
      const double error2 = output(answer, "error2").at(0), errorF = output(answer, "errorF").at(0);
      const auto claim = [&](double e) {
        return PyResult(result_dict({{"approximation", float_rows(B)},
                                     {"error2", py::Value::float64(error2)},
                                     {"errorF", py::Value::float64(e)}}));
      };
      EXPECT_FALSE(withheld(check(claim(errorF), inputs))) << where;
      for (double off : {1e-3, 1e-6, -1e-6}) EXPECT_TRUE(withheld(check(claim(errorF * (1 + off)), inputs))) << where;
    }
  EXPECT_GT(by_sweeps, 0);
  EXPECT_GT(by_exact, 0);
}

}  // namespace
}  // namespace singular_vector_fallback_test
}  // namespace qv::la
