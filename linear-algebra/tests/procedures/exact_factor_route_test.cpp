// The factors formed exactly where the floats cannot determine them (Cholesky and QR past a
// condition of 1e6 or a pivot lost to rounding, polar U past a gap of 1e-6): the answers of the
// entries as read, to their last bit, and the checks that judge them by roads of their own, which
// withhold a millionth off in an entry and a reflected U at every scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/common/capability.hpp"
#include "procedures/common/check.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "py/value.hpp"

namespace qv::la {
namespace exact_factor_route_test {
namespace {

using Matrix = std::vector<std::vector<double>>;

const CapabilityUnderTest kCholesky{{"A"}, la_cholesky_compute, la_cholesky_check};
const CapabilityUnderTest kQr{{"A"}, la_qr_decomposition_compute, la_qr_decomposition_check};
const CapabilityUnderTest kPolar{{"A"}, la_polar_decomposition_compute, la_polar_decomposition_check};
const CapabilityUnderTest kSquareRoot{{"A"}, la_matrix_square_root_compute, la_matrix_square_root_check};

constexpr double kScales[] = {1e-200, 1.0, 1e200};

Matrix scaled(Matrix A, double s) {
  for (auto& row : A)
    for (double& x : row) x *= s;
  return A;
}

// A Solved answer's matrix output with `columns` entries to a row.
Matrix matrix_output(const pack::NativeResult& r, const std::string& symbol, std::size_t columns) {
  Matrix M;
  const auto& outputs = std::get<pack::Solved>(r).outputs;
  for (const auto& [name, value] : outputs) {
    if (name != symbol) continue;
    const std::vector<double> entries = *numbers_of(value);
    for (std::size_t i = 0; i + columns <= entries.size(); i += columns)
      M.emplace_back(entries.begin() + static_cast<std::ptrdiff_t>(i),
                     entries.begin() + static_cast<std::ptrdiff_t>(i + columns));
  }
  return M;
}

// Positive definite as read, each a pivot that the float recursion cancels to 0 or below 0.
const Matrix kPivotToZero{{0.2958579881656805, -0.7100591715976331, 0},
                          {-0.7100591715976331, 1.7041420118343196, 0},
                          {0, 0, 1}};
const Matrix kPivotBelowZero{{4.671280276816609, 2.491349480968858}, {2.491349480968858, 1.328719723183391}};

TEST(ExactFactorRoute, CholeskyAnswersWhereTheRecursionLosesAPivot) {
  // The factors of the decimals, found at 60 digits and rounded.
  const CapabilityCase cases[] = {
      {"a pivot cancelled to 0", &kCholesky, {{"A", kPivotToZero}},
       "Solved pass L=[[0.5439282932204212,0.0,0.0],[-1.3054279037290106,2e-8,0.0],[0.0,0.0,1.0]]"},
      {"a pivot cancelled below 0", &kCholesky, {{"A", kPivotBelowZero}},
       "Solved pass L=[[2.1613144789263337,0.0],[1.1527010554273778,1.1737877907772672e-8]]"},
      // The square root's rotations find an eigenvalue at or below 0: the reason, never the runtime's.
      {"square root, the same matrix", &kSquareRoot, {{"A", kPivotBelowZero}},
       std::string("Refused ") + std::string(kSquareRootSingularInFloats)},
  };
  expect_cases(cases);
}

// Nearly singular matrices of each factorisation, answered on the exact route at every scale.
struct Family {
  const char* name;
  const CapabilityUnderTest* capability;
  Matrix A;
  std::vector<std::string> factors;
};

const Family kFamilies[] = {
    {"Cholesky, pivot to 0", &kCholesky, kPivotToZero, {"L"}},
    {"Cholesky, pivot below 0", &kCholesky, kPivotBelowZero, {"L"}},
    {"Cholesky, 1 + 1e-12", &kCholesky, {{1, 1}, {1, 1.000000000001}}, {"L"}},
    {"QR, columns 1e-9 from dependent", &kQr, {{1, 1, 2}, {1, 2, 3}, {1, 3, 4.000000001}, {1, 4, 5}}, {"Q", "R"}},
    // Condition 4.8e8: on the exact route (Hilbert 5, at 4.8e5, is not, and its float check does not
    // see a millionth of its smallest entries of R, which move Q R by less than its rounding).
    {"QR, Hilbert 7",
     &kQr,
     {{1.0, 0.5, 0.3333333333333333, 0.25, 0.2, 0.16666666666666666, 0.14285714285714285},
      {0.5, 0.3333333333333333, 0.25, 0.2, 0.16666666666666666, 0.14285714285714285, 0.125},
      {0.3333333333333333, 0.25, 0.2, 0.16666666666666666, 0.14285714285714285, 0.125, 0.1111111111111111},
      {0.25, 0.2, 0.16666666666666666, 0.14285714285714285, 0.125, 0.1111111111111111, 0.1},
      {0.2, 0.16666666666666666, 0.14285714285714285, 0.125, 0.1111111111111111, 0.1, 0.09090909090909091},
      {0.16666666666666666, 0.14285714285714285, 0.125, 0.1111111111111111, 0.1, 0.09090909090909091,
       0.08333333333333333},
      {0.14285714285714285, 0.125, 0.1111111111111111, 0.1, 0.09090909090909091, 0.08333333333333333,
       0.07692307692307693}},
     {"Q", "R"}},
    // A = U0 diag(1, 1e-8, 1e-9) with U0 a rotation of decimals: U = U0 and P = diag(1, 1e-8, 1e-9).
    {"polar, sigma_2 + sigma_3 = 1.1e-8",
     &kPolar,
     {{0.6, -4.8e-09, 6.4e-10}, {0.8, 3.6e-09, -4.8e-10}, {0.0, 8e-09, 6e-10}},
     {"U", "P"}},
    // A = G diag(1, 1e-7, 1e-8, ...) for G a product of rotations, one by an angle near 1e-11: U has
    // entries from 1e-35 to 1e-11 beside entries near 1, a millionth of which moves U^T U and U P by
    // less than the rounding of the large ones (these three passed the bounds of one rounding); P has
    // entries down to 1e-52.
    {"polar, U entries of 1e-35", &kPolar,
     {{1, -8.9928009599488014e-18, 3.5990400767970749e-20},
      {8.9999999999999999e-11, 9.9920010666097783e-08, -3.9989334186634155e-10},
      {0, 3.998933418663415e-09, 9.992001066609779e-09}},
     {"U", "P"}},
    {"polar, 5 x 5, U entries of 1e-28", &kPolar,
     {{0.92121384309832666, 0, -2.8307621100634505e-09, -2.6689494945821461e-10, 0},
      {-0.010880232117036009, 4.5288873944517783e-08, 5.9257425527256547e-09, -6.6605492432756773e-10, 0},
      {0.35433990864825271, -3.5586368591554685e-08, 7.5413766034488407e-09, 4.231792237755693e-10,
       9.0000000000000009e-21},
      {0.16028070679978637, 8.1746732456432695e-08, 0, 5.5322442850745667e-10, 0},
      {-3.1890591778342743e-11, 3.2027731732399212e-18, -6.787238943103958e-19, -3.8086130139801234e-20, 1e-10}},
     {"U", "P"}},
    {"polar, 5 x 5, U entries of 1e-27", &kPolar,
     {{0.86230110585431241, 0, 0, 5.0639589536491108e-10, 0},
      {0, 6.8262492375098473e-08, -5.9509470726874006e-09, 0, 4.2412911106724884e-11},
      {0.12577494001289538, 6.3653493195493691e-08, 7.3016043342888253e-09, -2.1417209510303346e-10, 0},
      {-0.49052774366714719, 1.6321226256915708e-08, 1.8721853327896459e-09, 8.352804982978756e-10,
       -8.1504155887150763e-21},
      {-4.4147496930043248e-11, -3.1970025214588491e-08, 2.7870638965146154e-09, 7.5175244846808798e-20,
       9.0560173207945294e-11}},
     {"U", "P"}},
    // A coupling of 1e-50 or 1e-100 between the first row and a 2 x 2 block of values near 1e-7 and
    // 4e-9: U has entries near 1e-50 and 3e-58 (1e-100 and 2e-108) beside entries near 1, and P
    // entries near 1e-57 (2e-108) beside its diagonal of 1; an iterate known to 2^-150 of |U| knew
    // none of their digits.
    {"polar, U entries of 3e-58", &kPolar, {{1, 0, 0}, {1e-50, 1e-7, 2e-8}, {0, 3e-8, 1e-8}}, {"U", "P"}},
    {"polar, U entries of 2e-108", &kPolar, {{1, 1e-100, 0}, {0, 1e-7, 2e-8}, {0, 3e-8, 1e-8}}, {"U", "P"}},
};

TEST(ExactFactorRoute, AMillionthOffInAnyEntryIsWithheldAtEveryScale) {
  for (const Family& family : kFamilies) {
    for (double s : kScales) {
      const std::string where = std::string(family.name) + ", scale " + std::to_string(std::log10(s));
      const pack::InputMap inputs{{"A", scaled(family.A, s)}};
      const pack::NativeResult answer = run_capability(*family.capability, inputs);
      ASSERT_TRUE(std::holds_alternative<pack::Solved>(answer)) << where << ": " << describe(answer);
      ASSERT_FALSE(la_check_withheld(answer)) << where;
      const std::size_t columns = family.A[0].size();
      std::vector<Matrix> factors;
      for (const std::string& f : family.factors) factors.push_back(matrix_output(answer, f, columns));
      const auto check = [&](const std::vector<Matrix>& claimed) {
        std::vector<std::pair<py::Value, py::Value>> items;
        for (std::size_t k = 0; k < claimed.size(); ++k)
          items.emplace_back(py::make_str(family.factors[k]), float_rows(claimed[k]));
        return family.capability->check(py::PyResult(py::make_dict(std::move(items))), inputs);
      };
      EXPECT_FALSE(la_check_withheld(check(factors))) << where;
      for (std::size_t k = 0; k < factors.size(); ++k)
        for (std::size_t i = 0; i < factors[k].size(); ++i)
          for (std::size_t j = 0; j < factors[k][i].size(); ++j) {
            if (factors[k][i][j] == 0.0) continue;
            std::vector<Matrix> faulty = factors;
            faulty[k][i][j] *= 1 + 1e-6;
            EXPECT_TRUE(la_check_withheld(check(faulty)))
                << where << ": " << family.factors[k] << "[" << i << "][" << j << "] a millionth off";
          }
      if (family.capability != &kPolar) continue;
      // U reflected along the smallest singular vector (its last column negated): U P moves by
      // 2 sigma_3, within the rounding of the largest entries.
      std::vector<Matrix> reflected = factors;
      for (auto& row : reflected[0]) row.back() = -row.back();
      EXPECT_TRUE(la_check_withheld(check(reflected))) << where << ": reflected U";
    }
  }
}

}  // namespace
}  // namespace exact_factor_route_test
}  // namespace qv::la
