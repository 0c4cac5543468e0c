// Exact references for the eigenvalue property tests: 256-bit MPFR numbers and complex arithmetic,
// random SPD integer matrices, the exact characteristic polynomial of a small integer matrix and its
// roots, that of a float matrix in GMP rationals and its roots when they are all positive, and the
// requests a property test sends through the engine's JSON entry.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace qv::la::test {

inline constexpr mpfr_prec_t kBits = 256;
inline constexpr std::string_view kDefect = "Internal error: this is a defect in the engine";

// A matrix of doubles as the request text "[[a, b], [c, d]]", each entry by its shortest round-trip form.
inline std::string text_of(const std::vector<std::vector<double>>& A) {
  std::string text = "[";
  for (std::size_t i = 0; i < A.size(); ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < A[i].size(); ++j) {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, A[i][j]).ptr;
      text += (j ? ", " : "") + std::string(buffer, end);
    }
    text += "]";
  }
  return text + "]";
}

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

inline Cx sub(const Cx& a, const Cx& b) {
  Cx r;
  mpfr_sub(r.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
  mpfr_sub(r.im.get(), a.im.get(), b.im.get(), MPFR_RNDN);
  return r;
}

inline Cx mul(const Cx& a, const Cx& b) {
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

inline Cx div(const Cx& a, const Cx& b) {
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

inline double modulus(const Cx& a) {
  Real h;
  mpfr_hypot(h.get(), a.re.get(), a.im.get(), MPFR_RNDN);
  return mpfr_get_d(h.get(), MPFR_RNDN);
}

using Matrix = std::vector<std::vector<std::int64_t>>;

// det(x I - B) = x^n + c[n-1] x^(n-1) + ... + c[0] by Faddeev-LeVerrier in exact integers (every
// division by k is exact); small B keeps every entry far inside 64 bits.
inline std::vector<std::int64_t> characteristic_polynomial(const Matrix& B) {
  const std::size_t n = B.size();
  std::vector<std::int64_t> c(n + 1, 0);
  c[n] = 1;
  const auto zeros = [n] {
    Matrix Z(n);
    for (auto& row : Z) row.assign(n, 0);
    return Z;
  };
  Matrix M = zeros();
  for (std::size_t k = 1; k <= n; ++k) {
    Matrix next = zeros();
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

// A random SPD integer matrix M^T M + n I, M with entries in [-3, 3]: its eigenvalues lie at n or
// more, its entries stay small, and it is well-conditioned for these sizes.
inline Matrix draw_spd(std::mt19937& rng, std::size_t n) {
  std::uniform_int_distribution<int> entry(-3, 3);
  Matrix M(n, std::vector<std::int64_t>(n));
  for (auto& row : M)
    for (auto& x : row) x = entry(rng);
  Matrix B(n, std::vector<std::int64_t>(n, 0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k) B[i][j] += M[k][i] * M[k][j];
      if (i == j) B[i][j] += static_cast<std::int64_t>(n);
    }
  return B;
}

// The roots of the monic integer polynomial c by the simultaneous (Weierstrass) iteration in
// 256-bit complex arithmetic, from points spread on a circle beyond every root.
inline std::vector<Cx> roots_of(const std::vector<std::int64_t>& c) {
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

// One GMP rational, owned and copyable.
class Rational {
 public:
  Rational() { mpq_init(q_); }
  explicit Rational(double v) : Rational() { mpq_set_d(q_, v); }  // exact: every double is a rational
  Rational(const Rational& o) : Rational() { mpq_set(q_, o.q_); }
  Rational& operator=(const Rational& o) {
    mpq_set(q_, o.q_);
    return *this;
  }
  ~Rational() { mpq_clear(q_); }
  mpq_ptr get() { return q_; }
  mpq_srcptr get() const { return q_; }

 private:
  mpq_t q_;
};

using RationalMatrix = std::vector<std::vector<Rational>>;

// det(x I - A) = x^n + c[n-1] x^(n-1) + ... + c[0] by Faddeev-LeVerrier in exact rationals.
inline std::vector<Rational> characteristic_polynomial(const RationalMatrix& A) {
  const std::size_t n = A.size();
  std::vector<Rational> c(n + 1);
  mpq_set_ui(c[n].get(), 1, 1);
  RationalMatrix M(n, std::vector<Rational>(n));
  Rational t;
  for (std::size_t k = 1; k <= n; ++k) {
    RationalMatrix next(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t l = 0; l < n; ++l) {
          mpq_mul(t.get(), A[i][l].get(), M[l][j].get());
          mpq_add(next[i][j].get(), next[i][j].get(), t.get());
        }
        if (i == j) mpq_add(next[i][j].get(), next[i][j].get(), c[n - k + 1].get());
      }
    M = std::move(next);
    Rational trace;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t l = 0; l < n; ++l) {
        mpq_mul(t.get(), A[i][l].get(), M[l][i].get());
        mpq_add(trace.get(), trace.get(), t.get());
      }
    Rational divisor;
    mpq_set_si(divisor.get(), -static_cast<long>(k), 1);
    mpq_div(c[n - k].get(), trace.get(), divisor.get());
  }
  return c;
}

// p(x), p'(x) and p''(x) of the polynomial with coefficients c (c[k] of x^k) by Horner.
inline void evaluate(const std::vector<Real>& c, const Real& x, Real& p, Real& dp, Real& ddp) {
  p = c.back();
  dp = Real(0.0);
  ddp = Real(0.0);
  for (std::size_t k = c.size() - 1; k-- > 0;) {
    mpfr_fma(ddp.get(), ddp.get(), x.get(), dp.get(), MPFR_RNDN);
    mpfr_fma(dp.get(), dp.get(), x.get(), p.get(), MPFR_RNDN);
    mpfr_fma(p.get(), p.get(), x.get(), c[k].get(), MPFR_RNDN);
  }
  mpfr_mul_ui(ddp.get(), ddp.get(), 2, MPFR_RNDN);
}

// The roots, ascending, of a monic polynomial whose roots are all real and positive (that of an
// SPD matrix). Laguerre's iteration from 0, below every root, converges monotonically to the
// smallest root of a real-rooted polynomial; that root is divided out (forward deflation, stable
// when the smallest root goes first) and the next is found the same way. Roots graded over
// hundreds of decades are found each to its own relative accuracy.
inline std::vector<Real> positive_roots(const std::vector<Rational>& exact) {
  std::vector<Real> c(exact.size());
  for (std::size_t k = 0; k < exact.size(); ++k) mpfr_set_q(c[k].get(), exact[k].get(), MPFR_RNDN);
  std::vector<Real> roots;
  Real p, dp, ddp, g, h, s, step, t;
  while (c.size() > 1) {
    const double m = static_cast<double>(c.size() - 1);
    Real x(0.0);
    for (int iteration = 0; iteration < 1000; ++iteration) {
      evaluate(c, x, p, dp, ddp);
      if (mpfr_zero_p(p.get())) break;
      mpfr_div(g.get(), dp.get(), p.get(), MPFR_RNDN);     // G = p'/p
      mpfr_div(t.get(), ddp.get(), p.get(), MPFR_RNDN);
      mpfr_sqr(h.get(), g.get(), MPFR_RNDN);
      mpfr_sub(h.get(), h.get(), t.get(), MPFR_RNDN);      // H = G^2 - p''/p
      mpfr_mul_d(s.get(), h.get(), m, MPFR_RNDN);
      mpfr_sqr(t.get(), g.get(), MPFR_RNDN);
      mpfr_sub(s.get(), s.get(), t.get(), MPFR_RNDN);
      mpfr_mul_d(s.get(), s.get(), m - 1.0, MPFR_RNDN);    // (m - 1)(m H - G^2), >= 0 when real-rooted
      if (mpfr_sgn(s.get()) < 0) mpfr_set_zero(s.get(), 1);
      mpfr_sqrt(s.get(), s.get(), MPFR_RNDN);
      if (mpfr_sgn(g.get()) < 0) mpfr_neg(s.get(), s.get(), MPFR_RNDN);
      mpfr_add(t.get(), g.get(), s.get(), MPFR_RNDN);      // the larger denominator G +- sqrt(...)
      mpfr_d_div(step.get(), m, t.get(), MPFR_RNDN);
      mpfr_sub(x.get(), x.get(), step.get(), MPFR_RNDN);
      mpfr_abs(step.get(), step.get(), MPFR_RNDN);
      mpfr_abs(t.get(), x.get(), MPFR_RNDN);
      mpfr_mul_2si(t.get(), t.get(), -240, MPFR_RNDN);
      if (mpfr_lessequal_p(step.get(), t.get())) break;
    }
    roots.push_back(x);
    // c / (x - root): q[k-1] = c[k] + root q[k], from the leading coefficient down.
    std::vector<Real> q(c.size() - 1);
    q.back() = c.back();
    for (std::size_t k = c.size() - 2; k > 0; --k) mpfr_fma(q[k - 1].get(), x.get(), q[k].get(), c[k].get(), MPFR_RNDN);
    c = std::move(q);
  }
  return roots;
}

// The outcome of capability `key` for the one input A = `matrix` (its text), through the JSON entry.
inline json::JsonValue solve_matrix(std::string_view key, const std::string& matrix) {
  const std::string request =
      R"({"key": ")" + std::string(key) + R"(", "inputs": {"A": ")" + matrix + R"("}, "target": null})";
  auto outcome = json::json_parse(engine_solve_json(la_get_model(), request));
  EXPECT_TRUE(outcome) << request;
  return outcome.value_or(json::JsonValue());
}

// The text of the matrix with entries B[i][j] * 10^(row[i] + column[j]), a zero written as 0.
inline std::string scaled_matrix_text(const Matrix& B, const std::vector<int>& row, const std::vector<int>& column) {
  std::string text = "[";
  for (std::size_t i = 0; i < B.size(); ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < B[i].size(); ++j) {
      if (j) text += ", ";
      text += std::to_string(B[i][j]);
      if (B[i][j] != 0) text += "e" + std::to_string(row[i] + column[j]);
    }
    text += "]";
  }
  return text + "]";
}

inline double number_of(const json::JsonValue& v) { return std::strtod(std::string(v.number_text()).c_str(), nullptr); }

}  // namespace qv::la::test
