// The checks of the decomposition, matrix-function and matrix-norm capabilities fed answers straight:
// each correct answer passes with the residual its verification gives, each wrong one (a broken
// structure, a wrong value, a failed recomputation) is withheld with the residual that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "check_case_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "py/compare.hpp"
#include "py/records.hpp"

namespace qv::la::test {
namespace decomposition_checks_test {
namespace {

using py::InputMatrix;
using py::Value;

pack::InputMap with_a(InputMatrix A) { return {{"A", std::move(A)}}; }

constexpr double kFail = 1.0;

TEST(DecompositionChecks, LuFactors) {
  const auto A = with_a({{1, 2}, {3, 4}});
  const Value P = rows({{0, 1}, {1, 0}}), L = rows({{1, 0}, {0.3333333333333333, 1}});
  const Value U = rows({{3, 4}, {0, 0.6666666666666667}});
  const auto lu = [](Value p, Value l, Value u) { return dict({{"P", p}, {"L", l}, {"U", u}}); };
  const Value I = rows({{1, 0}, {0, 1}});
  const Value int_P = py::make_list(
      {py::make_list({Value::int64(0), Value::int64(1)}), py::make_list({Value::int64(1), Value::int64(0)})});
  const auto identity = with_a({{1, 0}, {0, 1}});
  const CheckCase cases[] = {
      {"worked example", la_lu_decomposition_check, A, lu(P, L, U), 0.0, 0.0},
      {"integer permutation", la_lu_decomposition_check, A, lu(int_P, L, U), 0.0, 0.0},
      {"1x1", la_lu_decomposition_check, with_a({{7}}), lu(rows({{1}}), rows({{1}}), rows({{7}})), 0.0, 0.0},
      {"repeated unit row", la_lu_decomposition_check, A, lu(rows({{1, 0}, {1, 0}}), L, U), kFail, kFail},
      {"not a permutation", la_lu_decomposition_check, A, lu(rows({{0, 1}, {1, 1}}), L, U), kFail, kFail},
      {"a 2 x 3 U", la_lu_decomposition_check, A, lu(P, L, rows({{3, 4, 0}, {0, 1, 0}})), kFail, kFail},
      {"diagonal of L not 1", la_lu_decomposition_check, A,
       lu(P, rows({{0.9999999999999999, 0}, {0.3333333333333333, 1}}), U), kFail, kFail},
      {"L above the diagonal", la_lu_decomposition_check, A, lu(P, rows({{1, 1e-300}, {0.3333333333333333, 1}}), U),
       kFail, kFail},
      {"U below the diagonal", la_lu_decomposition_check, A, lu(P, L, rows({{3, 4}, {1e-300, 0.6666666666666667}})),
       kFail, kFail},
      {"multiplier of exactly 1", la_lu_decomposition_check, with_a({{1, 1}, {1, 3}}),
       lu(I, rows({{1, 0}, {1, 1}}), rows({{1, 1}, {0, 2}})), 0.0, 0.0},
      // Each column of P L U - A against that column of A, whose norms are 1 here.
      {"multiplier within the slack", la_lu_decomposition_check, identity,
       lu(I, rows({{1, 0}, {1.000000000001, 1}}), I), 1.000000000001, 1.000000000001},
      {"multiplier beyond the slack", la_lu_decomposition_check, identity, lu(I, rows({{1, 0}, {1.000001, 1}}), I),
       kFail, kFail},
      {"structure right, product wrong", la_lu_decomposition_check, identity, lu(I, I, rows({{1, 0}, {0, 1.5}})), 0.5,
       0.5},
      {"a factor missing", la_lu_decomposition_check, A, dict({{"P", P}, {"L", L}}), kFail, kFail},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, CholeskyFactor) {
  const auto A = with_a({{4, 2}, {2, 3}});
  const auto l = [](Value L) { return dict({{"L", L}}); };
  const CheckCase cases[] = {
      {"exact factor", la_cholesky_check, with_a({{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}}),
       l(rows({{2, 0, 0}, {6, 1, 0}, {-8, 5, 3}})), 0.0, 0.0},
      {"worked example", la_cholesky_check, A, l(rows({{2, 0}, {1, 1.4142135623730951}})), 0.0, 1e-15},
      {"nonzero above the diagonal", la_cholesky_check, A, l(rows({{2, 1e-300}, {1, 1.4142135623730951}})), kFail,
       kFail},
      {"negative diagonal", la_cholesky_check, A, l(rows({{-2, 0}, {-1, 1.4142135623730951}})), kFail, kFail},
      {"zero diagonal", la_cholesky_check, with_a({{0}}), l(rows({{0}})), kFail, kFail},
      {"wrong shape", la_cholesky_check, A, l(rows({{2}})), kFail, kFail},
      // L L^T = [[4, 2], [2, 2]]: 1 off in entry (1, 1), against sqrt(a_11) sqrt(a_11), about 3.
      {"wrong factor", la_cholesky_check, A, l(rows({{2, 0}, {1, 1}})), 1 / (std::sqrt(3.0) * std::sqrt(3.0)),
       1 / (std::sqrt(3.0) * std::sqrt(3.0))},
  };
  run_check_cases(cases);
}

// The right factors pass and a fault of 1e-5 relative in one entry (or the first multiplier
// doubled) fails at every size, and in a column or a row and column far below the largest: the LU
// check measures each column against its own norm, the Cholesky check each entry against
// sqrt(a_ii a_jj).
TEST(DecompositionChecks, LuAndCholeskyFaultsFailAtEverySize) {
  struct Sized {
    const char* name;
    InputMatrix A;
    double u01, u11;  // U = [[3 s, u01], [0, u11]], L = [[1, 0], [1/3, 1]], P the swap
  };
  const Sized lu_cases[] = {
      {"LU at 1e-200", {{1e-200, 2e-200}, {3e-200, 4e-200}}, 4e-200, 6.666666666666668e-201},
      {"LU at 1", {{1, 2}, {3, 4}}, 4, 0.6666666666666667},
      {"LU at 1e200", {{1e200, 2e200}, {3e200, 4e200}}, 4e200, 6.666666666666668e+199},
      {"LU, second column at 1e-150", {{1, 2e-150}, {3, 4e-150}}, 4e-150, 6.666666666666667e-151},
  };
  const Value P = rows({{0, 1}, {1, 0}});
  const auto lu = [&P](double l10, double u00, double u01, double u11) {
    return dict({{"P", P}, {"L", rows({{1, 0}, {l10, 1}})}, {"U", rows({{u00, u01}, {0, u11}})}});
  };
  const double third = 0.3333333333333333;
  for (const Sized& c : lu_cases) {
    SCOPED_TRACE(c.name);
    const double u00 = c.A[1][0];
    const CheckCase cases[] = {
        {"right", la_lu_decomposition_check, with_a(c.A), lu(third, u00, c.u01, c.u11), 0.0, 1e-15},
        {"first multiplier doubled", la_lu_decomposition_check, with_a(c.A), lu(2 * third, u00, c.u01, c.u11), 0.1,
         1.0},
        {"last pivot 1e-5 off", la_lu_decomposition_check, with_a(c.A), lu(third, u00, c.u01, c.u11 * (1 + 1e-5)),
         1e-7, 1e-5},
        {"first pivot 1e-5 off", la_lu_decomposition_check, with_a(c.A), lu(third, u00 * (1 + 1e-5), c.u01, c.u11),
         1e-7, 1e-5},
    };
    run_check_cases(cases);
  }
  struct Definite {
    const char* name;
    InputMatrix A;
    double l00, l10, l11;
  };
  const Definite cholesky_cases[] = {
      {"Cholesky at 1e-200", {{4e-200, 2e-200}, {2e-200, 3e-200}}, 2e-100, 1e-100, 1.414213562373095e-100},
      {"Cholesky at 1", {{4, 2}, {2, 3}}, 2, 1, 1.4142135623730951},
      {"Cholesky at 1e200", {{4e200, 2e200}, {2e200, 3e200}}, 2e100, 1e100, 1.414213562373095e100},
      {"Cholesky, second row and column at 1e-100", {{4, 2e-100}, {2e-100, 3e-200}}, 2, 1e-100,
       1.414213562373095e-100},
      // The entries as read, 4e-320 and not the 3.99999e-320 of its float: L is that of the digits.
      {"Cholesky among the subnormals", {{4e-320, 2e-320}, {2e-320, 3e-320}}, 2e-160, 1e-160,
       1.414213562373095e-160},
  };
  const auto l = [](double l00, double l10, double l11) { return dict({{"L", rows({{l00, 0}, {l10, l11}})}}); };
  for (const Definite& c : cholesky_cases) {
    SCOPED_TRACE(c.name);
    const CheckCase cases[] = {
        {"right", la_cholesky_check, with_a(c.A), l(c.l00, c.l10, c.l11), 0.0, 1e-15},
        {"first entry doubled", la_cholesky_check, with_a(c.A), l(2 * c.l00, c.l10, c.l11), 0.1, 10.0},
        {"last entry 1e-5 off", la_cholesky_check, with_a(c.A), l(c.l00, c.l10, c.l11 * (1 + 1e-5)), 1e-6, 1e-4},
        {"multiplier 1e-5 off", la_cholesky_check, with_a(c.A), l(c.l00, c.l10 * (1 + 1e-5), c.l11), 1e-6, 1e-4},
    };
    run_check_cases(cases);
  }
}

TEST(DecompositionChecks, QrFactors) {
  const auto A = with_a({{3, 1}, {4, 2}});
  const auto qr = [](Value Q, Value R) { return dict({{"Q", Q}, {"R", R}}); };
  const Value Q = rows({{0.5999999999999999, -0.7999999999999999}, {0.7999999999999999, 0.6000000000000001}});
  const Value R = rows({{5.0, 2.1999999999999997}, {-0.0, 0.40000000000000013}});
  const double nan = std::nan("");
  const CheckCase cases[] = {
      {"worked example, a negative zero below", la_qr_decomposition_check, A, qr(Q, R), 0.0, 1e-15},
      {"zero on the diagonal", la_qr_decomposition_check, A, qr(Q, rows({{5, 2.2}, {0, 0}})), kFail, kFail},
      {"negative diagonal", la_qr_decomposition_check, A, qr(Q, rows({{5, 2.2}, {0, -0.4}})), kFail, kFail},
      {"tiny entry below", la_qr_decomposition_check, A, qr(Q, rows({{5, 2.2}, {1e-300, 0.4}})), kFail, kFail},
      {"square Q for a tall A", la_qr_decomposition_check, with_a({{3}, {4}}),
       qr(rows({{0.6, -0.8}, {0.8, 0.6}}), rows({{5}})), kFail, kFail},
      {"R with m rows", la_qr_decomposition_check, with_a({{3}, {4}}), qr(rows({{0.6}, {0.8}}), rows({{5}, {0}})),
       kFail, kFail},
      // Each column against its own norm: |1 - 2| / 2.
      {"orthonormal but not A", la_qr_decomposition_check, with_a({{2}}), qr(rows({{1}}), rows({{1}})), 0.5, 0.5},
      // The same wrong claim at 1e-170 fails as it does at 1.
      {"orthonormal but not a tiny A", la_qr_decomposition_check, with_a({{2e-170}}), qr(rows({{1}}), rows({{1e-170}})),
       0.25, 0.5},
      {"NaN throughout", la_qr_decomposition_check, with_a({{1e300}}), qr(rows({{nan}}), rows({{nan}})), kFail, kFail},
      // A column far below the other is measured against its own norm: Q = I and R = A above the
      // diagonal leaves half of the small column out, which |A|_F alone could not see.
      {"small column lost", la_qr_decomposition_check, with_a({{1e-100, 1e100}, {1e-100, 2e100}}),
       qr(rows({{1, 0}, {0, 1}}), rows({{1e-100, 1e100}, {0, 2e100}})), 0.7, 0.71},
      {"small column right", la_qr_decomposition_check, with_a({{1e-100, 1e100}, {1e-100, 2e100}}),
       qr(rows({{0.7071067811865475, -0.7071067811865476}, {0.7071067811865476, 0.7071067811865475}}),
          rows({{1.414213562373095e-100, 2.1213203435596424e100}, {0, 7.071067811865475e99}})),
       0.0, 1e-15},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, SingularValuePowerSums) {
  const auto sv = [](Value s) { return dict({{"singular_values", s}}); };
  const auto diagonal = with_a({{2, 0}, {0, 3}});
  const CheckCase cases[] = {
      {"worked example", la_singular_values_check, with_a({{3, 0}, {4, 5}}),
       sv(floats({6.708203932499369, 2.23606797749979})), 0.0, 1e-15},
      {"exact", la_singular_values_check, diagonal, sv(floats({3.0, 2.0})), 0.0, 0.0},
      // Each value is judged against itself on the exact Gram polynomial: 5e-8 off is no root.
      {"slightly off", la_singular_values_check, diagonal, sv(floats({3.0, 2.0000001})), kFail, kFail},
      {"ascending", la_singular_values_check, diagonal, sv(floats({2.0, 3.0})), kFail, kFail},
      {"negative", la_singular_values_check, diagonal, sv(floats({3.0, -2.0})), kFail, kFail},
      {"too few", la_singular_values_check, diagonal, sv(floats({3.0})), kFail, kFail},
      {"too many", la_singular_values_check, diagonal, sv(floats({3.0, 2.0, 0.0})), kFail, kFail},
      {"NaN", la_singular_values_check, diagonal, sv(floats({3.0, std::nan("")})), kFail, kFail},
      {"wide", la_singular_values_check, with_a({{1, 2, 3}}), sv(floats({std::sqrt(14.0)})), 0.0, 1e-15},
      {"tall", la_singular_values_check, with_a({{1}, {2}, {2}}), sv(floats({3.0})), 0.0, 0.0},
      // Columns 1e200 apart: a wrong smallest value is invisible in the power sums, but not to the
      // count of the Gram polynomial's roots around it.
      {"small value right", la_singular_values_check, with_a({{1e-100, 1e100}, {1e-100, 2e100}}),
       sv(floats({2.2360679774997897e100, 4.4721359549995795e-101})), 0.0, 1e-12},
      {"small value 1e-5 off", la_singular_values_check, with_a({{1e-100, 1e100}, {1e-100, 2e100}}),
       sv(floats({2.2360679774997897e100, 4.47218e-101})), kFail, kFail},
      {"small value lost", la_singular_values_check, with_a({{1e-100, 1e100}, {1e-100, 2e100}}),
       sv(floats({2.2360679774997897e100, 0.0})), kFail, kFail},
      {"zero", la_singular_values_check, with_a({{0, 0}, {0, 0}}), sv(floats({0.0, 0.0})), 0.0, 0.0},
      // Formed in floats, (1e200)^4 overflows and a correct answer was withheld; scaled, it passes.
      {"large entries, right", la_singular_values_check, with_a({{1e200, 0}, {0, 2e200}}), sv(floats({2e200, 1e200})),
       0.0, 1e-15},
      {"large entries, wrong", la_singular_values_check, with_a({{1e200, 0}, {0, 2e200}}), sv(floats({2e200, 0.9e200})),
       kFail, kFail},
      // Relative to |A|_F^2 itself: with a floor of 1 any claim passed for entries near 1e-170.
      {"tiny entries, right", la_singular_values_check, with_a({{3e-170, 0}, {4e-170, 5e-170}}),
       sv(floats({6.708203932499369e-170, 2.2360679774997895e-170})), 0.0, 1e-15},
      {"tiny entries, zeros claimed", la_singular_values_check, with_a({{3e-170, 0}, {4e-170, 5e-170}}),
       sv(floats({0.0, 0.0})), kFail, kFail},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, PolarFactors) {
  const auto up = [](Value U, Value P) { return dict({{"U", U}, {"P", P}}); };
  const Value I = rows({{1, 0}, {0, 1}});
  const CheckCase cases[] = {
      {"worked example", la_polar_decomposition_check, with_a({{2, 0}, {0, 3}}), up(I, rows({{2, 0}, {0, 3}})), 0.0,
       0.0},
      {"rotation", la_polar_decomposition_check, with_a({{0, -2}, {1, 0}}),
       up(rows({{0, -1}, {1, 0}}), rows({{1, 0}, {0, 2}})), 0.0, 0.0},
      {"a reflection is a U", la_polar_decomposition_check, with_a({{-2}}), up(rows({{-1}}), rows({{2}})), 0.0, 0.0},
      // Symmetric, and its last pivot in floats is 5.6e-17, but 0.7 p_22 < 0.25 exactly: an eigenvalue
      // below 0, which only an exact test sees (det A > 0 as typed, so det U = 1 is right).
      {"P indefinite below its rounding", la_polar_decomposition_check,
       with_a({{0.7, 0.5}, {0.5, 0.3571428571428572}}), up(I, rows({{0.7, 0.5}, {0.5, 0.35714285714285715}})), kFail,
       kFail},
      // The sweeps' answer for a matrix singular to working precision whose det is above 0 as typed: U P
      // is A to its rounding and P is exactly semidefinite, but det U = -1.
      {"a reflected U", la_polar_decomposition_check,
       with_a({{7e100, -9e100, -2.1e101},
               {-8e100, 1e100, 2.4000000000000002e101},
               {-2e100, 1e100, 6.0000000000000005e100}}),
       up(rows({{0.07634028137211647, -0.853393723291842, -0.5156465014776229},
                {-0.10707398730694777, -0.5211816566848467, 0.8467023337498434},
                {-0.9913159550225236, -0.009425167442803993, -0.1311634230128865}}),
          rows({{3.373605778105447e100, -1.785452474678523e100, -1.0120817334316337e101},
                {-1.785452474678523e100, 7.149936685498937e100, 5.356357424035572e100},
                {-1.0120817334316337e101, 5.356357424035572e100, 3.036245200294902e101}})),
       kFail, kFail},
      {"indefinite P", la_polar_decomposition_check, with_a({{1, 2}, {2, 1}}), up(I, rows({{1, 2}, {2, 1}})), kFail,
       kFail},
      {"semidefinite P", la_polar_decomposition_check, with_a({{1, 0}, {0, 0}}), up(I, rows({{1, 0}, {0, 0}})), kFail,
       kFail},
      {"P asymmetric in the last bit", la_polar_decomposition_check, with_a({{1, 0.1}, {0.1, 1}}),
       up(I, rows({{1, 0.1}, {0.10000000000000002, 1}})), kFail, kFail},
      {"wrong size", la_polar_decomposition_check, with_a({{2, 0}, {0, 3}}), up(rows({{1}}), rows({{2}})), kFail,
       kFail},
      // U P is A exactly; the residual is U's unscaled departure from orthogonality, 1.21 - 1.
      {"U not orthogonal", la_polar_decomposition_check, with_a({{1.1, 0}, {0, 1.1}}),
       up(rows({{1.1, 0}, {0, 1.1}}), I), 0.2100000000000002, 0.2100000000000002},
      // P is measured scaled: its Cholesky test squared 1e200 and overflowed, withholding a right answer;
      // at 1e-170 a wrong P fails as it does at 1.
      {"large entries, right", la_polar_decomposition_check, with_a({{2e200, 0}, {0, 3e200}}),
       up(I, rows({{2e200, 0}, {0, 3e200}})), 0.0, 0.0},
      {"tiny entries, P off", la_polar_decomposition_check, with_a({{2e-170, 0}, {0, 3e-170}}),
       up(I, rows({{2e-170, 0}, {0, 2e-170}})), 0.2, 0.3},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, LowRankByReversal) {
  const auto answer = [](Value B, double e2, double eF) {
    return dict({{"approximation", B}, {"error2", Value::float64(e2)}, {"errorF", Value::float64(eF)}});
  };
  const pack::InputMap A{{"A", InputMatrix{{3, 0}, {0, 1}}}, {"k", std::int64_t{1}}};
  const pack::InputMap tie{{"A", InputMatrix{{1, 0}, {0, 1}}}, {"k", std::int64_t{1}}};
  const pack::InputMap tiny{{"A", InputMatrix{{3e-170, 0}, {0, 1e-170}}}, {"k", std::int64_t{1}}};
  const pack::InputMap small_tail{{"A", InputMatrix{{1, 0}, {0, 1e-8}}}, {"k", std::int64_t{1}}};
  const Value B = rows({{3, 0}, {0, 0}});
  const CheckCase cases[] = {
      {"worked example", la_low_rank_approximation_check, A, answer(B, 1.0, 1.0), 0.0, 1e-15},
      {"wrong shape", la_low_rank_approximation_check, A, answer(rows({{3, 0}}), 1.0, 1.0), kFail, kFail},
      // The errors against their own size: error2 2 for sigma_2 = 1 is off by all of itself.
      {"wrong error2", la_low_rank_approximation_check, A, answer(B, 2.0, 1.0), 1.0, 1.0},
      // Measured on A / 4 (its largest entry brought into [0.5, 1)): the deviation 1 becomes 0.25, against
      // max(1, |A / 4|_F) = 1.
      {"wrong approximation", la_low_rank_approximation_check, A, answer(rows({{3, 0}, {0, 1}}), 1.0, 1.0), 0.25,
       0.25},
      {"the recomputation refuses", la_low_rank_approximation_check, tie, answer(rows({{1, 0}, {0, 0}}), 1.0, 1.0),
       kFail, kFail},
      {"tiny entries, right", la_low_rank_approximation_check, tiny,
       answer(rows({{3e-170, 0}, {0, 0}}), 1e-170, 1e-170), 0.0, 1e-15},
      {"tiny entries, wrong error2", la_low_rank_approximation_check, tiny,
       answer(rows({{3e-170, 0}, {0, 0}}), 2e-170, 1e-170), 1.0, 1.0},
      // The tail 1e-8 beside |A|_F = 1: a thousandth off in errorF is 1e-11 of |A|_F, which the
      // comparison with the reference passes; the exact tail does not.
      {"errorF off by a thousandth of a small tail", la_low_rank_approximation_check, small_tail,
       answer(rows({{1, 0}, {0, 0}}), 1e-8, 1.001e-8), kFail, kFail},
      {"small tail, right", la_low_rank_approximation_check, small_tail, answer(rows({{1, 0}, {0, 0}}), 1e-8, 1e-8),
       0.0, 1e-15},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, SquareRoot) {
  const auto x = [](Value X) { return dict({{"sqrt", X}}); };
  const auto A = with_a({{5, 4}, {4, 5}});
  const CheckCase cases[] = {
      {"worked example", la_matrix_square_root_check, A, x(rows({{2, 1}, {1, 2}})), 0.0, 0.0},
      {"the negated root", la_matrix_square_root_check, A, x(rows({{-2, -1}, {-1, -2}})), kFail, kFail},
      {"asymmetric", la_matrix_square_root_check, A, x(rows({{2, 1}, {1.0000000000000002, 2}})), kFail, kFail},
      {"positive definite, wrong", la_matrix_square_root_check, A, x(rows({{3, 0}, {0, 1}})), 0.44172610429938614,
       0.44172610429938614},
      {"squares to I, indefinite", la_matrix_square_root_check, with_a({{1, 0}, {0, 1}}), x(rows({{0, 1}, {1, 0}})),
       kFail, kFail},
      {"1x1", la_matrix_square_root_check, with_a({{4}}), x(rows({{2}})), 0.0, 0.0},
      {"1x1 zero", la_matrix_square_root_check, with_a({{4}}), x(rows({{0}})), kFail, kFail},
      {"1x1 negative", la_matrix_square_root_check, with_a({{4}}), x(rows({{-2}})), kFail, kFail},
      {"2 x 3", la_matrix_square_root_check, A, x(rows({{2, 1, 0}, {1, 2, 0}})), kFail, kFail},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, Exponential) {
  const auto e = [](Value E) { return dict({{"exponential", E}}); };
  const auto A = with_a({{0, 1}, {0, 0}});
  const CheckCase cases[] = {
      {"worked example", la_matrix_exponential_check, A, e(rows({{1, 1}, {0, 1}})), 0.0, 0.0},
      {"the identity commutes but is wrong", la_matrix_exponential_check, A, e(rows({{1, 0}, {0, 1}})), 1.0, 1.0},
      {"a row too many", la_matrix_exponential_check, A, e(rows({{1, 1}, {0, 1}, {0, 0}})), kFail, kFail},
      {"a short first row", la_matrix_exponential_check, A, e(rows({{1}, {0, 1}})), kFail, kFail},
      {"e", la_matrix_exponential_check, with_a({{1}}), e(rows({{2.7182818284590438}})), 9.802277420994519e-16,
       9.802277420994519e-16},
      // Every entry of exp(-1) is below 1: the difference is taken absolutely.
      {"absolute below 1", la_matrix_exponential_check, with_a({{-1}}), e(rows({{0.3778794411714423}})), 0.0099,
       0.0101},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, NormsAndConditionNumbers) {
  const auto norms = [](double f, double n1, double ninf, double n2) {
    return dict({{"frobenius", Value::float64(f)},
                 {"norm1", Value::float64(n1)},
                 {"norm_inf", Value::float64(ninf)},
                 {"norm2", Value::float64(n2)}});
  };
  const auto cond = [](double c2, double c1) {
    return dict({{"cond2", Value::float64(c2)}, {"cond1", Value::float64(c1)}});
  };
  const auto A = with_a({{1, -2}, {3, 4}});
  const auto D = with_a({{2, 0}, {0, 0.5}});
  const auto ill = with_a({{1, 2, 3}, {4, 5, 6}, {7, 8, 9.000001}});
  const CheckCase cases[] = {
      {"norms", la_matrix_norms_check, A, norms(5.477225575051661, 6, 7, 5.116672736016926), 0.0, 1e-15},
      // Measured on A / 8, its largest entry brought into [0.5, 1): 5/8 against 6/8.
      {"norm1 off by one", la_matrix_norms_check, A, norms(5.477225575051661, 5, 7, 5.116672736016926), 0.125,
       0.125},
      {"norm2 the Frobenius norm", la_matrix_norms_check, A, norms(5.477225575051661, 6, 7, 5.477225575051661), 0.045,
       0.046},
      {"zero, norm2 off", la_matrix_norms_check, with_a({{0, 0}, {0, 0}}), norms(0, 0, 0, 1e-10), 1e-10, 1e-10},
      {"cond", la_condition_number_check, D, cond(4, 4), 0.0, 0.0},
      {"cond2 zero", la_condition_number_check, D, cond(0, 4), kFail, kFail},
      {"cond2 negative", la_condition_number_check, D, cond(-4, 4), kFail, kFail},
      {"cond1 wrong", la_condition_number_check, D, cond(4, 5), 0.2, 0.2},
      {"singular A in the check", la_condition_number_check, with_a({{1, 2}, {2, 4}}), cond(1e16, 1e16), kFail, kFail},
      {"tiny entries, norm1 off", la_matrix_norms_check, with_a({{1e-170, -2e-170}, {3e-170, 4e-170}}),
       norms(5.477225575051661e-170, 5e-170, 7e-170, 5.116672736016926e-170), 0.1, 0.2},
      // cond2 about 1.01e8: two decompositions agree to about n eps cond2, which the check allows for;
      // a claim 1% off still fails.
      {"large cond2", la_condition_number_check, ill, cond(101088603.82720979, 143999989.999999), 0.0, 1e-9},
      {"large cond2 1% off", la_condition_number_check, ill, cond(1.01 * 101088603.82720979, 143999989.999999),
       1e-8, 1e-2},
  };
  run_check_cases(cases);
}

TEST(DecompositionChecks, NormClosures) {
  const auto exact = [](std::initializer_list<std::initializer_list<std::int64_t>> entries) {
    std::vector<Value> out;
    for (const auto& row : entries) {
      std::vector<Value> items;
      for (std::int64_t e : row) items.push_back(py::make_fraction(py::Rational(e)));
      out.push_back(py::make_list(std::move(items)));
    }
    return py::make_list(std::move(out));
  };
  auto six = la_compute_matrix_norm1(exact({{1, -2}, {3, 4}}));
  ASSERT_TRUE(six);
  EXPECT_TRUE(py::py_eq(*six, Value::int64(6)));
  EXPECT_TRUE(six->is(py::ValueKind::Fraction));
  auto zero = la_compute_matrix_norm1(exact({{0, 0}, {0, 0}}));
  ASSERT_TRUE(zero);
  EXPECT_TRUE(py::py_eq(*zero, Value::int64(0)));

  const Value claimed = dict({{"frobenius", Value::float64(5.0)},
                              {"norm1", Value::float64(1.0)},
                              {"norm_inf", Value::float64(1.0)},
                              {"norm2", Value::float64(1.0)}});
  const Value recomputed = dict({{"frobenius", Value::float64(5.0000001)},
                                 {"norm1", Value::float64(1.0)},
                                 {"norm_inf", Value::float64(1.0)},
                                 {"norm2", Value::float64(1.0)}});
  auto r = la_measure_matrix_norms_residual(claimed, recomputed, Value::float64(1.0));
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->float_value(), 4e-8, 1e-9);
  EXPECT_FALSE(
      la_measure_matrix_norms_residual(claimed, dict({{"frobenius", Value::float64(5.0)}}), Value::float64(1.0)));
}

// The claimed cond2 is measured against the exact ratio of the extreme singular values of the
// decimals typed, so a claim a millionth off fails at cond2 1e13 and 4e14 as it fails near 1, and
// so does the cond2 of the floats, which at 1e13 is 9e-5 of itself away. The true values are the
// decimals', from 60-digit arithmetic.
TEST(DecompositionChecks, ConditionNumberAgainstTheExactRatio) {
  const auto cond2 = [](double c2, double c1) {
    return dict({{"cond2", Value::float64(c2)}, {"cond1", Value::float64(c1)}});
  };
  const auto ill = with_a({{1, 2, 3}, {4, 5, 6}, {7, 8, 9.00000000001}});
  const double ill_cond2 = 10108862011552.166;
  const double ill_cond1 = 14399999999990.0;
  const auto nearly_equal_rows = with_a({{1, 1}, {1, 1.00000000000001}});
  const double rows_cond2 = 400000000000002.0;
  const double rows_cond1 = 400000000000004.0;
  const CheckCase cases[] = {
      {"cond2 1e13: right", la_condition_number_check, ill, cond2(ill_cond2, ill_cond1), 0.0, 1e-15},
      {"cond2 1e13: the floats' ratio", la_condition_number_check, ill, cond2(10109759102053.23, ill_cond1), 8e-5,
       9e-5},
      {"cond2 1e13: a millionth off", la_condition_number_check, ill, cond2((1 + 1e-6) * ill_cond2, ill_cond1),
       0.99e-6, 1.01e-6},
      {"cond2 4e14: right", la_condition_number_check, nearly_equal_rows, cond2(rows_cond2, rows_cond1), 0.0, 1e-15},
      {"cond2 4e14: a millionth low", la_condition_number_check, nearly_equal_rows,
       cond2((1 - 1e-6) * rows_cond2, rows_cond1), 0.99e-6, 1.01e-6},
  };
  run_check_cases(cases);
}

}  // namespace
}  // namespace decomposition_checks_test
}  // namespace qv::la::test
