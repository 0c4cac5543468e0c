// The eigenvalue kernels: Hessenberg reduction, the QR algorithm and its canonical order, the sign
// convention, the LU solver of inverse iteration and the extreme eigenpair iteration. Spectra are
// compared with independent values (closed forms), and the arguments are shown to stay unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "kernel_test_support.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/eigen/conjugate_pairs.hpp"
#include "procedures/eigen/kernels_eigen_qr.hpp"
#include "procedures/eigen/kernels_eigenpair.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/eigen/kernels_lu_solver.hpp"
#include "py/iter.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace eigen_kernels_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;

// A List of rows of Floats.
Value fm(std::initializer_list<std::initializer_list<double>> rows) {
  std::vector<Value> out;
  for (const auto& row : rows) {
    std::vector<Value> entries;
    for (double x : row) entries.push_back(f(x));
    out.push_back(make_list(std::move(entries)));
  }
  return make_list(std::move(out));
}

Value floats(std::initializer_list<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(f(x));
  return make_list(std::move(out));
}

std::string text_of(const PyResult& r) { return r ? py_repr(*r) : "error: " + py_error_report(r.error()); }

// Whether `got` is a List of the kinds and values of `want` (Floats and Complexes) within `tol`.
::testing::AssertionResult near_list(const PyResult& got, const std::vector<Value>& want, double tol) {
  if (!got) return ::testing::AssertionFailure() << text_of(got);
  if (!got->is(ValueKind::List)) return ::testing::AssertionFailure() << "not a list: " << text_of(got);
  const auto& items = seq_record(*got).items;
  if (items.size() != want.size()) return ::testing::AssertionFailure() << text_of(got);
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].kind() != want[k].kind()) return ::testing::AssertionFailure() << "kind at " << k << ": " << text_of(got);
    const auto a = *py_as_complex(items[k]);
    const auto b = *py_as_complex(want[k]);
    if (std::abs(a.first - b.first) > tol || std::abs(a.second - b.second) > tol)
      return ::testing::AssertionFailure() << "entry " << k << ": " << text_of(got);
  }
  return ::testing::AssertionSuccess();
}

const double kHalfRoot3 = std::sqrt(3.0) / 2;

TEST(HessenbergReduction, ReflectsBelowTheSubdiagonalAndKeepsTheInput) {
  struct Case {
    const char* name;
    Value A;
    std::string want;
  };
  const Case cases[] = {
      // Already Hessenberg: the reflection of column 0 still flips the sign of row and column 1.
      {"hessenberg input is reflected", fm({{1, 2, 3}, {4, 5, 6}, {0, 7, 8}}),
       "[[1.0, -2.0, 3.0], [-4.0, 5.0, -6.0], [0.0, -7.0, 8.0]]"},
      // A zero column below the diagonal is skipped and left as it was.
      {"zero column skipped", fm({{1, 2, 3}, {0, 5, 6}, {0, 7, 8}}), "[[1.0, 2.0, 3.0], [0.0, 5.0, 6.0], [0.0, 7.0, 8.0]]"},
      {"2x2 has no pass", list({list({i(1), i(2)}), list({i(3), i(4)})}), "[[1.0, 2.0], [3.0, 4.0]]"},
      {"empty", list(), "[]"},
  };
  for (const Case& c : cases) {
    const Value before = deep_copy(c.A);
    EXPECT_EQ(text_of(la_reduce_to_hessenberg(c.A)), c.want) << c.name;
    EXPECT_TRUE(identical(c.A, before)) << c.name;
  }
  // A full matrix: zeros below the subdiagonal, and the same spectrum.
  const Value A = fm({{4, 1, 2, 3}, {1, 3, 0, 1}, {2, 0, 2, 5}, {3, 1, 5, 1}});
  auto H = la_reduce_to_hessenberg(A);
  ASSERT_TRUE(H);
  EXPECT_EQ(text_of(kernel_access::entry(*H, 2, 0)), "0.0");
  EXPECT_EQ(text_of(kernel_access::entry(*H, 3, 0)), "0.0");
  EXPECT_EQ(text_of(kernel_access::entry(*H, 3, 1)), "0.0");
}

TEST(QrEigenvalues, SpectraInCanonicalOrder) {
  struct Case {
    const char* name;
    Value A;
    std::vector<Value> want;
  };
  const Case cases[] = {
      {"empty", list(), {}},
      {"1x1 as a float", list({list({i(-4)})}), {f(-4.0)}},
      {"upper triangular sorted", fm({{1, 1}, {0, 1}}), {f(1.0), f(1.0)}},
      {"triangular 3x3", fm({{3, 1, 2}, {0, 1, 5}, {0, 0, 2}}), {f(1.0), f(2.0), f(3.0)}},
      {"zero matrix", fm({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), {f(0.0), f(0.0), f(0.0)}},
      {"rotation", fm({{0, -1}, {1, 0}}), {c(0, 1), c(0, -1)}},
      // The Wilkinson shift 0 leaves the cyclic permutation unchanged until the exceptional shift.
      {"cyclic permutation", fm({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}), {f(1.0), c(-0.5, kHalfRoot3), c(-0.5, -kHalfRoot3)}},
      {"worked example", fm({{1, 2, 0}, {0, 3, 0}, {2, -4, 2}}), {f(1.0), f(2.0), f(3.0)}},
      {"symmetric tridiagonal", fm({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}), {f(2 - std::sqrt(2.0)), f(2.0), f(2 + std::sqrt(2.0))}},
      // A subdiagonal at or below 1e-300 splits the block although both neighbours are 0.
      {"tiny subdiagonal splits", fm({{0, 1}, {1e-301, 0}}), {f(0.0), f(0.0)}},
      {"two pairs with one real part", fm({{1, -2, 0, 0}, {2, 1, 0, 0}, {0, 0, 1, -3}, {0, 0, 3, 1}}),
       {c(1, 3), c(1, 2), c(1, -2), c(1, -3)}},
  };
  for (const Case& c : cases) {
    const Value before = deep_copy(c.A);
    EXPECT_TRUE(near_list(la_compute_eigenvalues_qr(c.A), c.want, 1e-12)) << c.name;
    EXPECT_TRUE(identical(c.A, before)) << c.name;
  }
}

// Where the deflation test against the sum of the diagonal neighbours would drop an entry that still
// moves the smaller one, and where tr^2/4 - det cancels to a real shift for a complex pair (which
// real shifts never reach): each eigenvalue right relative to itself, and none refused. Pairs below
// the conjugate-pair tolerance come out real here; the capability keeps them pairs by the exact count.
TEST(QrEigenvalues, GradedNeighboursAndCancelledDiscriminants) {
  struct Case {
    const char* name;
    Value A;
    std::vector<Value> want;
  };
  const Case cases[] = {
      {"small beside 1e40", fm({{1e40, 3e20}, {3e20, 10}}), {f(1.0), f(1e40)}},
      {"rotation by 1e-8", fm({{1, -1e-8}, {1e-8, 1}}), {c(1, 1e-8), c(1, -1e-8)}},
      {"rotation by 1e-9 beside 5", fm({{2, -1e-9, 0}, {1e-9, 2, 1}, {0, 0, 5}}), {f(5.0), c(2, 1e-9), c(2, -1e-9)}},
      {"rotation by 1e-14, within the tolerance", fm({{1, -1e-14}, {1e-14, 1}}), {f(1.0), f(1.0)}},
  };
  for (const Case& k : cases) {
    const PyResult got = la_compute_eigenvalues_qr(k.A);
    ASSERT_TRUE(got && got->is(ValueKind::List)) << k.name << ": " << text_of(got);
    const auto& items = seq_record(*got).items;
    ASSERT_EQ(items.size(), k.want.size()) << k.name << ": " << text_of(got);
    for (std::size_t j = 0; j < items.size(); ++j) {
      EXPECT_EQ(items[j].kind(), k.want[j].kind()) << k.name << ": " << text_of(got);
      const auto a = *py_as_complex(items[j]);
      const auto b = *py_as_complex(k.want[j]);
      const double size = std::hypot(b.first, b.second);
      EXPECT_LE(std::hypot(a.first - b.first, a.second - b.second), 1e-12 * size) << k.name << ": " << text_of(got);
    }
  }
}

TEST(QrEigenvalues, FailuresPassThrough) {
  // The shift's discriminant overflows to inf - inf.
  EXPECT_EQ(text_of(la_compute_eigenvalues_qr(fm({{1e200, 1e200}, {1e200, 1e200}}))),
            "error: Unsupported(cmath.sqrt of an infinite or nan argument)");
  EXPECT_EQ(text_of(la_compute_eigenvalues_qr(list({list({s("x")})}))),
            "error: Value(could not convert string to float: 'x')");
}

TEST(ConjugatePairs, CanonicalFormAndItsFixedPoint) {
  struct Case {
    const char* name;
    Value values;
    double scale;
    std::string want;
  };
  const Case cases[] = {
      {"pair after reals", list({c(1, -2), i(2), c(1, 2)}), 1, "[2.0, (1+2j), (1-2j)]"},
      {"tiny imaginary part is real", list({c(3, 1e-13)}), 1, "[3.0]"},
      {"scale widens the tolerance", list({c(3, 5e-11)}), 10, "[3.0]"},
      {"integers ascend as floats", list({i(3), i(1)}), 1, "[1.0, 3.0]"},
      {"only the counts must agree", list({c(1, 2), c(3, -4)}), 1, "[(2+3j), (2-3j)]"},
      // Greedy: 1 + i is matched first and takes 1.75 - i, although 2 + i lies nearer to it.
      {"greedy matching", list({c(2, 1), c(1, 1), c(10, -1), c(1.75, -1)}), 1,
       "[(1.375+1j), (1.375-1j), (6+1j), (6-1j)]"},
      {"equal real parts by imaginary part descending", list({c(1, 2), c(1, -2), c(1, 3), c(1, -3)}), 1,
       "[(1+3j), (1+2j), (1-2j), (1-3j)]"},
      {"empty", list(), 1, "[]"},
      {"lone upper value", list({c(1, 2)}), 1, "error: Value(the eigenvalues could not be separated into conjugate pairs)"},
      {"upper value and a real", list({c(1, 2), i(1)}), 1,
       "error: Value(the eigenvalues could not be separated into conjugate pairs)"},
      {"not a number", list({i(1), s("a")}), 1, "error: Type(unsupported operand for complex)"},
  };
  for (const Case& c : cases) {
    auto once = la_separate_conjugate_pairs(c.values, f(c.scale));
    EXPECT_EQ(text_of(once), c.want) << c.name;
    if (!once) continue;
    auto twice = la_separate_conjugate_pairs(*once, f(c.scale));
    ASSERT_TRUE(twice) << c.name;
    EXPECT_TRUE(identical(*twice, *once)) << c.name;
  }
  // With scale 1 an imaginary part of 2e-11 is above the tolerance: the value needs a partner.
  EXPECT_EQ(text_of(la_separate_conjugate_pairs(list({c(3, 2e-11)}), f(1))),
            "error: Value(the eigenvalues could not be separated into conjugate pairs)");
}

TEST(EigenvectorSign, TheFirstLargestEntryDecides) {
  struct Case {
    const char* name;
    Value v;
    std::string fixed;
    bool already;
  };
  const Case cases[] = {
      {"empty", list(), "[]", true},
      {"first of a tie decides", list({i(3), i(-3)}), "[3, -3]", true},
      {"negated as a whole", list({i(-3), i(3)}), "[3, -3]", false},
      {"largest entry decides", floats({0.6, -0.8}), "[-0.6, 0.8]", false},
      {"tie within the absolute tolerance", floats({0.5, -0.5000000001}), "[0.5, -0.5000000001]", true},
      {"tie within the relative tolerance", floats({300.0, -300.0000002}), "[300.0, -300.0000002]", true},
      {"beyond the relative tolerance", floats({300.0, -300.0000004}), "[-300.0, 300.0000004]", false},
      {"zero vector", list({i(0), i(0)}), "[0, 0]", true},
      {"negative zero", floats({-0.0}), "[-0.0]", true},
      {"complex entry by its real part", list({c(0, 1), i(-1)}), "[1j, -1]", true},
      {"complex entry negated", list({c(-1, 1), f(0.5)}), "[(1-1j), -0.5]", false},
      {"fractions stay fractions", list({frac(-1, 2), frac(1, 3)}), "[Fraction(1, 2), Fraction(-1, 3)]", false},
  };
  const Value tol = f(kSignTolerance);
  for (const Case& c : cases) {
    const Value before = deep_copy(c.v);
    EXPECT_EQ(text_of(la_fix_vector_sign(c.v, tol)), c.fixed) << c.name;
    EXPECT_EQ(text_of(la_has_fixed_sign(c.v, tol)), c.already ? "True" : "False") << c.name;
    EXPECT_TRUE(identical(c.v, before)) << c.name;
  }
  EXPECT_EQ(text_of(la_fix_vector_sign(list({s("a")}), tol)), "error: Type(unsupported operand for complex)");
}

// solve(b) for the solver of M.
PyResult solve_with(const Value& M, const Value& b) {
  QV_TRY(solve, la_make_lu_solver(M));
  const Value args[] = {b};
  return py_call(solve, args);
}

TEST(LuSolver, PivotsAndZeroPivots) {
  struct Case {
    const char* name;
    Value M;
    Value b;
    std::string want;
  };
  const Case cases[] = {
      {"1x1", list({list({i(4)})}), list({i(2)}), "[0.5]"},
      {"zero 1x1 gets 1e-15", list({list({i(0)})}), list({i(1)}), "[999999999999999.9]"},
      // Row 1 becomes zero; its pivot is 1e-15 max(1, |M|_F) = 2e-15.
      {"singular 2x2", list({list({i(1), i(1)}), list({i(1), i(1)})}), list({i(1), i(1)}), "[1.0, 0.0]"},
      {"rows exchanged", list({list({i(0), i(1)}), list({i(1), i(0)})}), list({i(3), i(7)}), "[7.0, 3.0]"},
      {"first of equal magnitudes pivots", list({list({i(1), i(2)}), list({i(-1), i(3)})}), list({i(3), i(2)}),
       "[1.0, 1.0]"},
      {"3x3", fm({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}), floats({5, -2, 9}), "[1.0, 1.0, 2.0]"},
  };
  for (const Case& c : cases) {
    const Value before = deep_copy(c.M);
    EXPECT_EQ(text_of(solve_with(c.M, c.b)), c.want) << c.name;
    EXPECT_TRUE(identical(c.M, before)) << c.name;
  }
  // The replaced pivot of [[1, 1], [1, 1]] is 2e-15: b = [1, 2] gives y1 = 1 / 2e-15 and y0 = 1 - y1.
  auto big = solve_with(list({list({i(1), i(1)}), list({i(1), i(1)})}), list({i(1), i(2)}));
  ASSERT_TRUE(big);
  EXPECT_EQ(seq_record(*big).items[1].float_value(), 1 / 2e-15);
  EXPECT_EQ(seq_record(*big).items[0].float_value(), 1 - 1 / 2e-15);
  // The function can be applied again, also to its own result.
  auto solve = la_make_lu_solver(fm({{4, 1}, {2, 3}}));
  ASSERT_TRUE(solve);
  const Value b[] = {floats({1, 2})};
  auto first = py_call(*solve, b);
  auto again = py_call(*solve, b);
  ASSERT_TRUE(first && again);
  EXPECT_TRUE(identical(*first, *again));
  const Value previous[] = {*first};
  EXPECT_TRUE(py_call(*solve, previous));
}

// A solve charges what the algorithm over Values charges, n (n - 1) products, 2n differences and n
// quotients, each before it is formed: under every limit short of that it stops at the step that
// passes the limit, and at the limit it gives the unlimited answer.
TEST(LuSolver, ChargesEachOperationAndStopsAtAnyOfThem) {
  const Value matrices[] = {
      fm({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}),
      fm({{1e-300, 2e300, -3}, {5e299, 1e-300, 7e-301}, {-1.5, 4e300, 2e-300}}),
      fm({{1, 1, 0}, {1, 1, 0}, {0, 0, 5e-324}}),
  };
  for (const Value& M : matrices) {
    auto solve = la_make_lu_solver(M);
    ASSERT_TRUE(solve);
    const Value b[] = {floats({1, -2.5, 3e-310})};
    const std::uint64_t start = work_steps();
    auto whole = py_call(*solve, b);
    ASSERT_TRUE(whole);
    const std::uint64_t used = work_steps() - start;
    EXPECT_EQ(used, 3u * 2u + 2u * 3u + 3u) << text_of(M);
    for (std::uint64_t budget = 0; budget <= used; ++budget) {
      const std::uint64_t at = work_steps();
      set_work_limit(at + budget);
      auto cut = py_call(*solve, b);
      set_work_limit(UINT64_MAX);
      clear_work_limit_hit();
      if (budget < used) {
        EXPECT_EQ(text_of(cut), "error: Unsupported(work limit)") << text_of(M) << ", budget " << budget;
        EXPECT_EQ(work_steps() - at, budget + 1) << text_of(M) << ", budget " << budget;
      } else {
        ASSERT_TRUE(cut);
        EXPECT_TRUE(identical(*cut, *whole)) << text_of(M);
      }
    }
  }
}

// apply_matrix for A.
Value multiply_by(const Value& A) {
  return make_function([A](std::span<const Value> args) { return la_multiply_matrix_vector(A, py_arg(args, 0)); });
}

TEST(ExtremeEigenpair, IteratesToTheSpectrumsExtreme) {
  const double r2 = 1 / std::sqrt(2.0), r5 = 1 / std::sqrt(5.0);
  struct Case {
    const char* name;
    Value A;
    bool inverse;
    double eigenvalue;
    std::vector<double> eigenvector;
  };
  const Case cases[] = {
      {"power worked example", fm({{4, 1}, {2, 3}}), false, 5.0, {r2, r2}},
      {"inverse worked example", fm({{4, 1}, {2, 3}}), true, 2.0, {-r5, 2 * r5}},
      {"negative dominant", fm({{-5, 1}, {0, 2}}), false, -5.0, {1.0, 0.0}},
      // The first two start vectors run out their 20000 steps; the unit vector is accepted at once.
      {"slow ratio", fm({{1, 0}, {0, 0.99999}}), false, 1.0, {1.0, 0.0}},
      {"1x1 power", fm({{7}}), false, 7.0, {1.0}},
      {"1x1 zero power", fm({{0}}), false, 0.0, {1.0}},
      {"1x1 inverse", fm({{-3}}), true, -3.0, {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value op = c.inverse ? *la_make_lu_solver(c.A) : multiply_by(c.A);
    auto pair = la_iterate_extreme_eigenpair(c.A, op, c.inverse ? "min" : "max");
    ASSERT_TRUE(pair) << text_of(pair);
    auto eigenvalue = py_getitem(*pair, s("eigenvalue"));
    auto eigenvector = py_getitem(*pair, s("eigenvector"));
    ASSERT_TRUE(eigenvalue && eigenvector);
    EXPECT_NEAR(eigenvalue->float_value(), c.eigenvalue, 1e-12);
    std::vector<Value> want;
    for (double x : c.eigenvector) want.push_back(f(x));
    EXPECT_TRUE(near_list(*eigenvector, want, 1e-15));
  }
}

TEST(ExtremeEigenpair, RefusesWithoutASingleRealExtreme) {
  const std::string largest = "error: Value(there is no single real eigenvalue of largest magnitude, so the iteration does not converge)";
  const std::string smallest = "error: Value(there is no single real eigenvalue of smallest magnitude, so the iteration does not converge)";
  struct Case {
    const char* name;
    Value A;
    std::string mode;
    std::string want;
  };
  const Case cases[] = {
      {"equal moduli, max", fm({{0, 1}, {1, 0}}), "max", largest},
      {"equal moduli, min", fm({{0, 1}, {1, 0}}), "min", smallest},
      {"complex extreme", fm({{0, 1}, {-1, 0}}), "max", largest},
      {"any other mode is min", fm({{2, 0}, {0, -2}}), "smallest", smallest},
      // The gap is measured against the larger of the two moduli, not against |A|; the eigenvalue
      // 1 + 1e-6 is single, only too close to 1, and the refusal says so.
      {"gap of 1e-6 of the larger modulus", fm({{1, 0}, {0, 1 + 1e-6}}), "max",
       "error: Value(the eigenvalue of largest magnitude and the next one differ in magnitude by less than a millionth "
       "of the size of A, closer than the iteration separates within its 20000 steps, so the iteration does not converge)"},
      // A ratio of 0.999997 does not settle in 20000 steps, and the unit vector belongs to 0.5.
      {"slow and unlucky", fm({{0.5, 0}, {0, 0.5 + 1.5e-6}}), "max",
       "error: Value(the iteration did not converge to the extreme eigenvalue)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_of(la_iterate_extreme_eigenpair(c.A, multiply_by(c.A), c.mode)), c.want) << c.name;
  // A little more than 1e-6 is iterated, and a gap of 1e-6 far below 1 is a wide one.
  const Value apart = fm({{0, 0}, {0, 1.0000001e-6}});
  EXPECT_TRUE(la_iterate_extreme_eigenpair(apart, multiply_by(apart), "max"));
  // An operator that maps onto zero stops the iteration with ZeroDivision.
  const Value zero = make_function([](std::span<const Value>) -> PyResult { return floats({0, 0}); });
  EXPECT_EQ(text_of(la_iterate_extreme_eigenpair(fm({{2, 0}, {0, 1}}), zero, "max")), "error: ZeroDivision");
}

TEST(ExtremeEigenpair, TheWorkLimitStopsIt) {
  const Value A = fm({{4, 1}, {2, 3}});
  const std::uint64_t start = work_steps();
  ASSERT_TRUE(la_iterate_extreme_eigenpair(A, multiply_by(A), "max"));
  const std::uint64_t used = work_steps() - start;
  set_work_limit(work_steps() + used / 2);
  auto stopped = la_iterate_extreme_eigenpair(A, multiply_by(A), "max");
  set_work_limit(UINT64_MAX);
  clear_work_limit_hit();
  EXPECT_EQ(text_of(stopped), "error: Unsupported(work limit)");
}

}  // namespace
}  // namespace eigen_kernels_test
}  // namespace qv::la
