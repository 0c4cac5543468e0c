// Each claimed eigenvalue of a graded matrix judged relative to itself, in exact rationals: the
// characteristic polynomial by Faddeev-LeVerrier, and the Newton step of each claim on it.
#include "procedures/eigen_graded_check.hpp"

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
std::vector<Rational> characteristic_polynomial(const RationalMatrix& A) {
  const std::size_t n = A.size();
  std::vector<Rational> c(n + 1, Rational(0));
  c[n] = Rational(1);
  RationalMatrix M(n, std::vector<Rational>(n, Rational(0)));
  for (std::size_t k = 1; k <= n; ++k) {
    RationalMatrix next(n, std::vector<Rational>(n, Rational(0)));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        Rational sum(0);
        for (std::size_t l = 0; l < n; ++l) sum = sum + A[i][l] * M[l][j];
        next[i][j] = i == j ? sum + c[n - k + 1] : sum;
      }
    M = std::move(next);
    Rational trace(0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t l = 0; l < n; ++l) trace = trace + A[i][l] * M[l][i];
    c[n - k] = -(trace / Rational(static_cast<std::int64_t>(k)));
  }
  return c;
}

// The Newton step's size relative to the claim, |p(x) / p'(x)| / |x|, or a negative value where it is
// undefined and the claim is not an exact root.
double relative_newton_step(const std::vector<Rational>& c, const Rational& x) {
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
    const double step = relative_newton_step(c, x);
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
