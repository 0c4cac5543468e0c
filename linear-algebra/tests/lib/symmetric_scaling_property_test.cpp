// Symmetric eigenvalues and eigenvectors under symmetric scaling: A = D B D, B a random SPD integer
// matrix and D powers of ten spread from 10^+-20 to 10^+-150, is SPD with eigenvalues graded like
// D^2. Each request goes through the engine's JSON entry and is judged against the roots of the
// exact characteristic polynomial of the float matrix the engine reads (its coefficients found in
// GMP rationals, its roots in 256-bit MPFR): every SOLVED eigenvalue within 1e-8 of the spectral
// radius, every SOLVED eigenvector a unit vector with residual |A v - lambda v| within 1e-8 of the
// spectral radius, every other outcome a refusal that says why, never the engine-defect message.
// As graded SPD input allows, each eigenvalue is also held to 1e-10 of itself and each eigenvector
// of a separated eigenvalue to a residual of 1e-10 of it in the matrix's own diagonal scale.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "eigen_property_support.hpp"
#include "json/json.hpp"

namespace qv::la {
namespace symmetric_scaling_property_test {
namespace {

using test::draw_spd;
using test::kDefect;
using test::Matrix;
using test::number_of;
using test::Real;

using test::characteristic_polynomial;
using test::positive_roots;
using test::Rational;
using test::RationalMatrix;

double to_double(const Real& x) { return mpfr_get_d(x.get(), MPFR_RNDN); }

// |x - y| for an MPFR root and a float answer.
double distance(const Real& root, double v) {
  Real d;
  mpfr_sub_d(d.get(), root.get(), v, MPFR_RNDN);
  return std::fabs(to_double(d));
}

// The float matrix of the text, as the engine reads it (each entry the nearest double).
std::vector<std::vector<double>> floats_of(const Matrix& B, const std::vector<int>& d) {
  const std::size_t n = B.size();
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (B[i][j] != 0) {
        const std::string text = std::to_string(B[i][j]) + "e" + std::to_string(d[i] + d[j]);
        A[i][j] = std::strtod(text.c_str(), nullptr);
      }
  return A;
}

// The refusal an outcome that is not SOLVED must be: INVALID_INPUT with a reason, not a defect.
void expect_refusal(const json::JsonValue& outcome) {
  const std::string message = outcome.find("message")->as_string();
  EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT") << message;
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find(kDefect), std::string::npos) << message;
}

// Claimed ascending eigenvalues against the exact roots, each within 1e-8 of the spectral radius
// and, as a graded SPD matrix allows, within 1e-10 of itself.
void expect_eigenvalues(const json::JsonValue& list, const std::vector<Real>& roots, double radius) {
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.items().size(), roots.size()) << json::json_write(list);
  for (std::size_t k = 0; k < roots.size(); ++k) {
    const double miss = distance(roots[k], number_of(list.items()[k]));
    EXPECT_LE(miss, 1e-8 * radius) << k << " " << json::json_write(list);
    EXPECT_LE(miss, 1e-10 * std::fabs(to_double(roots[k]))) << k << " " << json::json_write(list);
  }
}

// The smallest distance from root k to another, relative to root k.
double relative_gap(const std::vector<Real>& roots, std::size_t k) {
  double gap = HUGE_VAL;
  for (std::size_t j = 0; j < roots.size(); ++j) {
    if (j == k) continue;
    Real d;
    mpfr_sub(d.get(), roots[j].get(), roots[k].get(), MPFR_RNDN);
    gap = std::min(gap, std::fabs(to_double(d)) / std::fabs(to_double(roots[k])));
  }
  return gap;
}

// What one matrix's two requests came to.
struct Judged {
  bool eigenvalues_solved = false;
  bool eigenvectors_solved = false;
};

// Both requests for the float matrix A (text its JSON form), judged against the exact roots: each
// eigenvalue to 1e-8 of the spectral radius and 1e-10 of itself; each eigenvector a unit vector
// whose residual A v - lambda v, computed in MPFR from the float answer, is within 1e-8 of the
// spectral radius and, where lambda is apart from the others by a thousandth of itself, measured
// in the matrix's own scale D = diag(sqrt(|a_ii|)): max_i |(A v - lambda v)_i| / d_i within 1e-10
// of max_i ((|A| + |lambda| I) |v|)_i / d_i, a backward error of 1e-10 in the well-scaled problem.
// (Against |lambda| unscaled, or row by row against |A| |v|, no float vector could pass: the true
// eigenvector of a small eigenvalue has components far below the float range, or whose rounding to
// floats alone leaves rows a residual near 1e-16 sqrt(a_ii a_kk), far above that eigenvalue.)
// An outcome that is not SOLVED must be a refusal that says why.
Judged judge(const std::string& text, const std::vector<std::vector<double>>& A) {
  SCOPED_TRACE(text);
  Judged judged;
  const std::size_t n = A.size();
  RationalMatrix exact(n, std::vector<Rational>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) exact[i][j] = Rational(A[i][j]);
  const std::vector<Real> roots = positive_roots(characteristic_polynomial(exact));
  EXPECT_EQ(roots.size(), n);
  if (roots.size() != n) return judged;
  const double radius = to_double(roots.back());
  EXPECT_GT(radius, 0.0);

  const json::JsonValue values = test::solve_matrix("symmetric_eigenvalues", text);
  if (values.find("outcome")->as_string() == "SOLVED") {
    judged.eigenvalues_solved = true;
    expect_eigenvalues(values.find("values")->items()[0].items()[1], roots, radius);
  } else {
    expect_refusal(values);
  }

  const json::JsonValue vectors = test::solve_matrix("symmetric_eigenvectors", text);
  if (vectors.find("outcome")->as_string() != "SOLVED") {
    expect_refusal(vectors);
    return judged;
  }
  judged.eigenvectors_solved = true;
  const auto& pairs = vectors.find("values")->items();
  const json::JsonValue& lambdas = pairs[0].items()[1];
  expect_eigenvalues(lambdas, roots, radius);
  const json::JsonValue& rows = pairs[1].items()[1];
  EXPECT_EQ(rows.items().size(), n) << json::json_write(rows);
  if (rows.items().size() != n) return judged;
  // Each row is the eigenvector of the eigenvalue in the same place.
  for (std::size_t k = 0; k < n; ++k) {
    const auto& v = rows.items()[k].items();
    EXPECT_EQ(v.size(), n);
    if (v.size() != n) continue;
    double norm2 = 0.0;
    for (const auto& x : v) norm2 += number_of(x) * number_of(x);
    EXPECT_NEAR(norm2, 1.0, 1e-10) << k;
    const double lambda = number_of(lambdas.items()[k]);
    const bool separated = relative_gap(roots, k) >= 1e-3;
    // d_i = sqrt(|a_ii|), the scale D of A = D B D in which the residual is measured: D^-1 r is the
    // residual of the well-scaled problem B (D v) = lambda D^-2 (D v).
    std::vector<Real> root(n), residual(n);
    Real size(0.0), t, row_size;
    for (std::size_t i = 0; i < n; ++i) {
      mpfr_set_d(root[i].get(), std::fabs(A[i][i]), MPFR_RNDN);
      mpfr_sqrt(root[i].get(), root[i].get(), MPFR_RNDN);
      Real& r = residual[i];
      mpfr_set_d(r.get(), -lambda, MPFR_RNDN);
      mpfr_mul_d(r.get(), r.get(), number_of(v[i]), MPFR_RNDN);
      mpfr_abs(row_size.get(), r.get(), MPFR_RNDN);
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_set_d(t.get(), A[i][j], MPFR_RNDN);
        mpfr_mul_d(t.get(), t.get(), number_of(v[j]), MPFR_RNDN);
        mpfr_add(r.get(), r.get(), t.get(), MPFR_RNDN);
        mpfr_abs(t.get(), t.get(), MPFR_RNDN);
        mpfr_add(row_size.get(), row_size.get(), t.get(), MPFR_RNDN);
      }
      EXPECT_LE(std::fabs(to_double(r)), 1e-8 * radius) << "vector " << k << " row " << i;
      // max_i ((|A| + |lambda| I) |v|)_i / d_i, the size the scaled residual is owed against.
      mpfr_div(row_size.get(), row_size.get(), root[i].get(), MPFR_RNDN);
      if (mpfr_greater_p(row_size.get(), size.get())) mpfr_set(size.get(), row_size.get(), MPFR_RNDN);
    }
    if (!separated) continue;
    mpfr_mul_d(size.get(), size.get(), 1e-10, MPFR_RNDN);
    for (std::size_t i = 0; i < n; ++i) {
      Real& r = residual[i];
      mpfr_abs(r.get(), r.get(), MPFR_RNDN);
      mpfr_div(r.get(), r.get(), root[i].get(), MPFR_RNDN);
      EXPECT_TRUE(mpfr_lessequal_p(r.get(), size.get()))
          << "vector " << k << " row " << i << ": " << to_double(r) << " against " << to_double(size);
    }
  }
  return judged;
}

struct Spread {
  int decades;  // D's exponents lie in [-decades, decades], both ends taken
  std::size_t trials;
};

TEST(SymmetricScalingProperty, SymmetricEigenvaluesAndEigenvectorsOfGradedSpdMatrices) {
  std::mt19937 rng(20261217);
  int eigenvalues_solved = 0;
  int eigenvalues_refused = 0;
  int eigenvectors_solved = 0;
  for (const Spread spread : {Spread{20, 40}, Spread{50, 40}, Spread{100, 40}, Spread{150, 40}}) {
    std::uniform_int_distribution<int> power(-spread.decades, spread.decades);
    for (std::size_t trial = 0; trial < spread.trials; ++trial) {
      const std::size_t n = 2 + trial % 5;
      const Matrix B = draw_spd(rng, n);
      // The extremes of the spread always occur: d_0 = 10^decades, d_(n-1) = 10^-decades.
      std::vector<int> d(n);
      for (std::size_t i = 0; i < n; ++i) d[i] = i == 0 ? spread.decades : i + 1 == n ? -spread.decades : power(rng);
      const Judged judged = judge(test::scaled_matrix_text(B, d, d), floats_of(B, d));
      eigenvalues_solved += judged.eigenvalues_solved;
      eigenvalues_refused += !judged.eigenvalues_solved;
      eigenvectors_solved += judged.eigenvectors_solved;
    }
  }
  // A graded SPD matrix is an ordinary symmetric eigenvalue problem: its eigenvalues are answered.
  EXPECT_EQ(eigenvalues_refused, 0);
  EXPECT_EQ(eigenvalues_solved, 160);
  // Eigenvalues far below the largest but apart in their own size are distinct: the eigenvectors
  // are answered too.
  EXPECT_EQ(eigenvectors_solved, 160);
}

// Graded examples written out, each with its exact eigenvalues known or near a simple form: the
// normwise Jacobi stop answered the first 10 for 1.
TEST(SymmetricScalingProperty, GradedExamples) {
  struct Example {
    const char* text;
    std::vector<std::vector<double>> A;
  };
  const Example examples[] = {
      {"[[1e40, 3e20], [3e20, 10]]", {{1e40, 3e20}, {3e20, 10}}},
      {"[[1e-40, 3e-60], [3e-60, 1e-78]]", {{1e-40, 3e-60}, {3e-60, 1e-78}}},
      {"[[2e40, 1e20, 0], [1e20, 2, 1e-20], [0, 1e-20, 2e-40]]", {{2e40, 1e20, 0}, {1e20, 2, 1e-20}, {0, 1e-20, 2e-40}}},
      {"[[4e200, 2e100, 1e-100], [2e100, 3, 1e-200], [1e-100, 1e-200, 2e-300]]",
       {{4e200, 2e100, 1e-100}, {2e100, 3, 1e-200}, {1e-100, 1e-200, 2e-300}}},
      // Spanning the float range: scaled down to 2^500 as other matrices are, the small eigenvalue
      // (9e-300, 1) would fall below the subnormals.
      {"[[3e300, 3], [3, 12e-300]]", {{3e300, 3}, {3, 12e-300}}},
      {"[[1e308, 1e154], [1e154, 2]]", {{1e308, 1e154}, {1e154, 2}}},
      // Graded the other way: the largest entry last.
      {"[[5e-30, 2e-15, 0, 0], [2e-15, 4, 1e15, 0], [0, 1e15, 3e30, 1e45], [0, 0, 1e45, 2e60]]",
       {{5e-30, 2e-15, 0, 0}, {2e-15, 4, 1e15, 0}, {0, 1e15, 3e30, 1e45}, {0, 0, 1e45, 2e60}}},
  };
  for (const auto& example : examples) {
    const Judged judged = judge(example.text, example.A);
    EXPECT_TRUE(judged.eigenvalues_solved) << example.text;
    EXPECT_TRUE(judged.eigenvectors_solved) << example.text;
  }
}

}  // namespace
}  // namespace symmetric_scaling_property_test
}  // namespace qv::la
