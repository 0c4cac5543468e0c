// General eigenvalues are invariant under a diagonal similarity: A = D B D^-1, B a random small
// integer matrix with well separated eigenvalues and D powers of ten spread from 10^+-20 to
// 10^+-150, has exactly B's eigenvalues. Each request goes through the engine's JSON entry and is
// judged against the roots of B's exact characteristic polynomial, found in 256-bit MPFR: every SOLVED
// answer within 1e-8 of the spectral radius, every other outcome a refusal that says why, never the
// engine-defect message.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "eigen_property_support.hpp"
#include "json/json.hpp"

namespace qv::la {
namespace similarity_property_test {
namespace {

using test::Cx;
using test::kDefect;
using test::Matrix;
using test::modulus;
using test::number_of;
using test::sub;

// The eigenvalues of an answer, a pair member as {"re", "im"}; false at anything else.
bool eigenvalues_of(const json::JsonValue& list, std::vector<std::complex<double>>& out) {
  if (!list.is_array()) return false;
  for (const json::JsonValue& v : list.items()) {
    if (v.is_number()) {
      out.emplace_back(number_of(v), 0.0);
      continue;
    }
    const json::JsonValue* re = v.is_object() ? v.find("re") : nullptr;
    const json::JsonValue* im = v.is_object() ? v.find("im") : nullptr;
    if (re == nullptr || im == nullptr || !re->is_number() || !im->is_number()) return false;
    out.emplace_back(number_of(*re), number_of(*im));
  }
  return true;
}

double distance(const std::complex<double>& z, const Cx& root) {
  Cx d = root;
  mpfr_sub_d(d.re.get(), d.re.get(), z.real(), MPFR_RNDN);
  mpfr_sub_d(d.im.get(), d.im.get(), z.imag(), MPFR_RNDN);
  return modulus(d);
}

struct Drawn {
  Matrix B;
  std::vector<Cx> roots;
  double radius;
};

// A random integer matrix with entries in [-9, 9] whose eigenvalues are nonzero in modulus overall
// and pairwise at least 5% of the spectral radius apart: the well-conditioned B of the property.
Drawn draw(std::mt19937& rng, std::size_t n) {
  std::uniform_int_distribution<int> entry(-9, 9);
  for (;;) {
    Matrix B(n, std::vector<std::int64_t>(n));
    for (auto& row : B)
      for (auto& x : row) x = entry(rng);
    std::vector<Cx> roots = test::roots_of(test::characteristic_polynomial(B));
    double radius = 0.0;
    for (const Cx& r : roots) radius = std::max(radius, modulus(r));
    if (radius < 1.0) continue;
    double gap = INFINITY;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) gap = std::min(gap, modulus(sub(roots[i], roots[j])));
    if (gap >= 0.05 * radius) return {std::move(B), std::move(roots), radius};
  }
}

TEST(SimilarityProperty, GeneralEigenvaluesOfDiagonalSimilarities) {
  std::mt19937 rng(20261216);
  int solved = 0;
  int refused = 0;
  for (int spread : {20, 50, 75, 100, 150}) {
    std::uniform_int_distribution<int> power(-spread, spread);
    for (int trial = 0; trial < 60; ++trial) {
      const std::size_t n = 2 + static_cast<std::size_t>(trial % 6);
      const Drawn b = draw(rng, n);
      // The extremes of the spread always occur: d_0 = 10^spread, d_(n-1) = 10^-spread.
      std::vector<int> d(n);
      for (std::size_t i = 0; i < n; ++i) d[i] = i == 0 ? spread : i + 1 == n ? -spread : power(rng);
      std::vector<int> inverse(n);
      for (std::size_t i = 0; i < n; ++i) inverse[i] = -d[i];
      const std::string text = test::scaled_matrix_text(b.B, d, inverse);
      SCOPED_TRACE(text);
      const json::JsonValue outcome = test::solve_matrix("general_eigenvalues", text);
      const std::string kind = outcome.find("outcome")->as_string();
      if (kind != "SOLVED") {
        ++refused;
        const std::string message = outcome.find("message")->as_string();
        EXPECT_EQ(kind, "INVALID_INPUT") << message;
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find(kDefect), std::string::npos) << message;
        continue;
      }
      ++solved;
      const auto& values = outcome.find("values")->items();
      std::vector<std::complex<double>> got;
      ASSERT_TRUE(eigenvalues_of(values[0].items()[1], got)) << json::json_write(values[0]);
      ASSERT_EQ(got.size(), n) << json::json_write(values[0]);
      // Each claimed value takes its nearest root still unmatched; the roots are well apart.
      std::vector<bool> taken(n, false);
      for (const auto& z : got) {
        std::size_t best = n;
        for (std::size_t r = 0; r < n; ++r)
          if (!taken[r] && (best == n || distance(z, b.roots[r]) < distance(z, b.roots[best]))) best = r;
        taken[best] = true;
        EXPECT_LE(distance(z, b.roots[best]), 1e-8 * b.radius) << json::json_write(values[0]);
      }
      EXPECT_LE(std::abs(number_of(values[1].items()[1]) - b.radius), 1e-8 * b.radius) << json::json_write(values[1]);
    }
  }
  // Balanced, every one of these is an ordinary eigenvalue problem: none is refused.
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(solved, 300);
}

}  // namespace
}  // namespace similarity_property_test
}  // namespace qv::la
