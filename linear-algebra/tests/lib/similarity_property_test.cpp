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

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace qv::la {
namespace {

constexpr mpfr_prec_t kBits = 256;
constexpr std::string_view kDefect = "Internal error: this is a defect in the engine";

// One 256-bit MPFR number, owned and copyable.
class Real {
 public:
  Real() {
    mpfr_init2(x_, kBits);
    mpfr_set_zero(x_, 1);
  }
  explicit Real(double v) : Real() { mpfr_set_d(x_, v, MPFR_RNDN); }
  Real(const Real& o) : Real() { mpfr_set(x_, o.x_, MPFR_RNDN); }
  Real& operator=(const Real& o) {
    mpfr_set(x_, o.x_, MPFR_RNDN);
    return *this;
  }
  ~Real() { mpfr_clear(x_); }
  mpfr_ptr get() { return x_; }
  mpfr_srcptr get() const { return x_; }

 private:
  mpfr_t x_;
};

struct Cx {
  Real re, im;
};

Cx sub(const Cx& a, const Cx& b) {
  Cx r;
  mpfr_sub(r.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
  mpfr_sub(r.im.get(), a.im.get(), b.im.get(), MPFR_RNDN);
  return r;
}

Cx mul(const Cx& a, const Cx& b) {
  Cx r;
  Real t;
  mpfr_mul(r.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
  mpfr_mul(t.get(), a.im.get(), b.im.get(), MPFR_RNDN);
  mpfr_sub(r.re.get(), r.re.get(), t.get(), MPFR_RNDN);
  mpfr_mul(r.im.get(), a.re.get(), b.im.get(), MPFR_RNDN);
  mpfr_mul(t.get(), a.im.get(), b.re.get(), MPFR_RNDN);
  mpfr_add(r.im.get(), r.im.get(), t.get(), MPFR_RNDN);
  return r;
}

Cx div(const Cx& a, const Cx& b) {
  Real d, t;
  mpfr_sqr(d.get(), b.re.get(), MPFR_RNDN);
  mpfr_sqr(t.get(), b.im.get(), MPFR_RNDN);
  mpfr_add(d.get(), d.get(), t.get(), MPFR_RNDN);
  Cx conj_b = b;
  mpfr_neg(conj_b.im.get(), conj_b.im.get(), MPFR_RNDN);
  Cx r = mul(a, conj_b);
  mpfr_div(r.re.get(), r.re.get(), d.get(), MPFR_RNDN);
  mpfr_div(r.im.get(), r.im.get(), d.get(), MPFR_RNDN);
  return r;
}

double modulus(const Cx& a) {
  Real h;
  mpfr_hypot(h.get(), a.re.get(), a.im.get(), MPFR_RNDN);
  return mpfr_get_d(h.get(), MPFR_RNDN);
}

using Matrix = std::vector<std::vector<std::int64_t>>;

// det(x I - B) = x^n + c[n-1] x^(n-1) + ... + c[0] by Faddeev-LeVerrier in exact integers (every
// division by k is exact); small B keeps every entry far inside 64 bits.
std::vector<std::int64_t> characteristic_polynomial(const Matrix& B) {
  const std::size_t n = B.size();
  std::vector<std::int64_t> c(n + 1, 0);
  c[n] = 1;
  Matrix M(n, std::vector<std::int64_t>(n, 0));
  for (std::size_t k = 1; k <= n; ++k) {
    Matrix next(n, std::vector<std::int64_t>(n, 0));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t l = 0; l < n; ++l) next[i][j] += B[i][l] * M[l][j];
        if (i == j) next[i][j] += c[n - k + 1];
      }
    M = std::move(next);
    std::int64_t trace = 0;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t l = 0; l < n; ++l) trace += B[i][l] * M[l][i];
    c[n - k] = -trace / static_cast<std::int64_t>(k);
  }
  return c;
}

// The roots of the monic integer polynomial c by the simultaneous (Weierstrass) iteration in
// 256-bit complex arithmetic, from points spread on a circle beyond every root.
std::vector<Cx> roots_of(const std::vector<std::int64_t>& c) {
  const std::size_t n = c.size() - 1;
  double bound = 1.0;
  for (std::size_t k = 0; k < n; ++k) bound = std::max(bound, 1.0 + static_cast<double>(std::llabs(c[k])));
  std::vector<Cx> z(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = 0.4 + 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
    z[i].re = Real(bound * std::cos(angle));
    z[i].im = Real(bound * std::sin(angle));
  }
  const auto value_at = [&](const Cx& x) {
    Cx p;
    p.re = Real(1.0);
    for (std::size_t k = n; k-- > 0;) {
      p = mul(p, x);
      mpfr_add_si(p.re.get(), p.re.get(), static_cast<long>(c[k]), MPFR_RNDN);
    }
    return p;
  };
  for (int sweep = 0; sweep < 2000; ++sweep) {
    double largest_step = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      Cx q;
      q.re = Real(1.0);
      for (std::size_t j = 0; j < n; ++j)
        if (j != i) q = mul(q, sub(z[i], z[j]));
      const Cx step = div(value_at(z[i]), q);
      z[i] = sub(z[i], step);
      largest_step = std::max(largest_step, modulus(step));
    }
    if (largest_step < 1e-60 * bound) break;
  }
  return z;
}

json::JsonValue solve(const std::string& matrix) {
  const std::string request = R"({"key": "general_eigenvalues", "inputs": {"A": ")" + matrix + R"("}, "target": null})";
  auto outcome = json::json_parse(engine_solve_json(la_get_model(), request));
  EXPECT_TRUE(outcome) << request;
  return outcome.value_or(json::JsonValue());
}

double number_of(const json::JsonValue& v) { return std::strtod(std::string(v.number_text()).c_str(), nullptr); }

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
    std::vector<Cx> roots = roots_of(characteristic_polynomial(B));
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
      std::string text = "[";
      for (std::size_t i = 0; i < n; ++i) {
        text += i ? ", [" : "[";
        for (std::size_t j = 0; j < n; ++j) {
          if (j) text += ", ";
          text += std::to_string(b.B[i][j]);
          if (b.B[i][j] != 0) text += "e" + std::to_string(d[i] - d[j]);
        }
        text += "]";
      }
      text += "]";
      SCOPED_TRACE(text);
      const json::JsonValue outcome = solve(text);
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
}  // namespace qv::la
