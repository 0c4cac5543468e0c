// Each claimed eigenvalue of a graded matrix judged relative to itself, in exact rationals: the
// characteristic polynomial by Faddeev-LeVerrier, and the Newton step of each claim on it.
#include "procedures/eigen_graded_check.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/kernels_jacobi.hpp"
#include "procedures/readers.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Rational;
using py::Value;

using RationalMatrix = std::vector<std::vector<Rational>>;

// det(x I - A) = x^n + c[n-1] x^(n-1) + ... + c[0]: M_k = A M_(k-1) + c[n-k+1] I, c[n-k] = -tr(A M_k)/k.
// It runs on the integer matrix L A, L the common denominator of A's entries, whose coefficients are
// integers and each division by k exact; no product then needs reducing by a gcd, which for entries
// from 1e-300 to 1e300 is most of the cost. The coefficients of A are c_k(L A) / L^(n-k).
std::vector<Rational> characteristic_polynomial(const RationalMatrix& A) {
  const std::size_t n = A.size();
  py::Mpz L(1);
  for (const auto& row : A)
    for (const Rational& x : row) mpz_lcm(L.get(), L.get(), x.denominator().get());
  using IntegerMatrix = std::vector<std::vector<py::Mpz>>;
  IntegerMatrix B(n, std::vector<py::Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      mpz_divexact(B[i][j].get(), L.get(), A[i][j].denominator().get());
      mpz_mul(B[i][j].get(), B[i][j].get(), A[i][j].numerator().get());
    }
  std::vector<py::Mpz> c(n + 1);
  mpz_set_ui(c[n].get(), 1);
  IntegerMatrix M(n, std::vector<py::Mpz>(n));
  py::Mpz sum, trace;
  for (std::size_t k = 1; k <= n; ++k) {
    IntegerMatrix next(n, std::vector<py::Mpz>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        mpz_set_ui(sum.get(), 0);
        for (std::size_t l = 0; l < n; ++l) mpz_addmul(sum.get(), B[i][l].get(), M[l][j].get());
        if (i == j) mpz_add(sum.get(), sum.get(), c[n - k + 1].get());
        mpz_swap(next[i][j].get(), sum.get());
      }
    M = std::move(next);
    mpz_set_ui(trace.get(), 0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t l = 0; l < n; ++l) mpz_addmul(trace.get(), B[i][l].get(), M[l][i].get());
    mpz_divexact_ui(c[n - k].get(), trace.get(), static_cast<unsigned long>(k));
    mpz_neg(c[n - k].get(), c[n - k].get());
  }
  std::vector<Rational> coefficients(n + 1);
  py::Mpz power(1);
  for (std::size_t k = n + 1; k-- > 0;) {
    coefficients[k] = Rational::from_parts(c[k].get(), power.get());
    mpz_mul(power.get(), power.get(), L.get());
  }
  return coefficients;
}

PyResultOf<RationalMatrix> exact_entries(const Value& A) {
  QV_TRY(E, la_make_exact_matrix(A));
  RationalMatrix rows;
  for (const Value& row : py::seq_record(E).items) {
    std::vector<Rational> entries;
    for (const Value& x : py::seq_record(row).items) entries.push_back(py::fraction_value(x));
    rows.push_back(std::move(entries));
  }
  return rows;
}

}  // namespace

PyResultOf<std::vector<Rational>> la_exact_characteristic_polynomial(const Value& A) {
  QV_TRY(rows, exact_entries(A));
  return characteristic_polynomial(rows);
}

std::vector<Rational> la_rational_characteristic_polynomial(const RationalMatrix& A) {
  return characteristic_polynomial(A);
}

double la_relative_newton_step(const std::vector<Rational>& c, const Rational& x) {
  Rational p = c.back();
  Rational dp(0);
  for (std::size_t k = c.size() - 1; k-- > 0;) {
    dp = dp * x + p;
    p = p * x + c[k];
  }
  if (p.is_zero()) return 0.0;
  if (dp.is_zero() || x.is_zero()) return -1.0;
  return (p / (dp * x)).abs().to_double();
}

std::optional<int> la_count_roots_within(const std::vector<Rational>& c, const Rational& r) {
  // f(w) = p(r w), whose roots inside the unit circle are p's inside |z| < r.
  std::vector<Rational> f;
  Rational power(1);
  for (const Rational& ck : c) {
    f.push_back(ck * power);
    power = power * r;
  }
  int inside = 0;
  int sign = 1;
  // T f = f(0) f - (leading) f*, f* the reversed coefficients: its leading term cancels, and the
  // degree drops by one each time.
  while (f.size() > 1) {
    const Rational a0 = f.front();
    const Rational an = f.back();
    std::vector<Rational> g(f.size() - 1);
    for (std::size_t i = 0; i + 1 < f.size(); ++i) g[i] = a0 * f[i] - an * f[f.size() - 1 - i];
    if (g.front().is_zero()) return std::nullopt;
    sign *= g.front().sign();
    if (sign < 0) ++inside;
    f = std::move(g);
  }
  return inside;
}

std::optional<double> la_newton_refined_root(const std::vector<Rational>& c, double x) {
  // Newton's iterates settle on a simple root in a few steps from a start near it.
  constexpr int kNewtonSteps = 64;
  double current = x;
  double previous = x;
  for (int step = 0; step < kNewtonSteps; ++step) {
    auto exact = py::float_as_ratio(current);
    if (!exact) return std::nullopt;
    Rational p = c.back();
    Rational dp(0);
    for (std::size_t k = c.size() - 1; k-- > 0;) {
      dp = dp * *exact + p;
      p = p * *exact + c[k];
    }
    if (p.is_zero()) return current;
    if (dp.is_zero()) return std::nullopt;
    const double next = (*exact - p / dp).to_double();
    if (!std::isfinite(next)) return std::nullopt;
    // An iterate that returns to the one before last alternates between the two floats around the root.
    if (next == current || next == previous) return next;
    previous = current;
    current = next;
  }
  return std::nullopt;
}

PyResult la_check_graded_eigenvalues(const Value& A, const Value& claimed) {
  QV_TRY(graded, la_has_graded_diagonal(A));
  if (!graded) return Value::float64(0.0);
  QV_TRY(rows, exact_entries(A));
  const std::vector<Rational> c = characteristic_polynomial(rows);
  QV_TRY(values, py::py_iter_collect(claimed));
  double worst = 0.0;
  Rational product(1);
  for (const Value& lambda : values) {
    QV_TRY(f, py::py_float(lambda));
    QV_TRY(d, py::py_as_f64(f));
    QV_TRY(x, py::float_as_ratio(d));
    const double step = la_relative_newton_step(c, x);
    if (!(step >= 0.0)) return la_get_fail_residual();
    worst = step > worst ? step : worst;
    product = product * x;
  }
  // det A = (-1)^n c[0].
  const Rational det = rows.size() % 2 == 0 ? c[0] : -c[0];
  if (!det.is_zero()) {
    const double miss = ((product - det) / det).abs().to_double();
    worst = miss > worst ? miss : worst;
  }
  return Value::float64(worst);
}

}  // namespace qv::la
