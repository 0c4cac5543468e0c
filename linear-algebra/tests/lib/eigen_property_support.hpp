// Exact references for the eigenvalue property tests: 256-bit MPFR numbers and complex arithmetic,
// the exact characteristic polynomial of a small integer matrix and its roots, and the requests a
// property test sends through the engine's JSON entry.
#pragma once

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace qv::la::test {

inline constexpr mpfr_prec_t kBits = 256;
inline constexpr std::string_view kDefect = "Internal error: this is a defect in the engine";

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
