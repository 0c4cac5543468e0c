// The interpolation sums: each plain name tries the fraction-free path and falls back to the
// value-level form below, which reduces every difference, product and quotient to lowest terms
// (kernels_interpolation_fraction_free.cpp says why every observable is the same either way).
#include "procedures/numerical/kernels_interpolation.hpp"

#include <utility>

#include "procedures/common/procedure_values.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pyfrac/fraction_new.hpp"

namespace qv::la {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// A filled optional is final even when it holds an error such as the work limit, so the classical
// form runs only when the fast path declined the table, which it does before charging any steps.
PyResult la_divided_differences_float_answers(const std::vector<Value>& xs, const std::vector<Value>& ys,
                                              std::string_view symbol) {
  if (auto fast = la_divided_differences_float_answers_fraction_free(xs, ys, symbol)) return std::move(*fast);
  QV_TRY(coefficients, la_divided_differences_classical(xs, ys));
  return la_float_answers(py::make_list(std::move(coefficients)), symbol);
}

PyResult la_lagrange_sum_float_answer(const std::vector<Value>& xs, const std::vector<Value>& ys, const Value& t,
                                      std::string_view symbol) {
  if (auto fast = la_lagrange_sum_float_answer_fraction_free(xs, ys, t, symbol)) return std::move(*fast);
  QV_TRY(total, la_lagrange_sum_classical(xs, ys, t));
  return la_float_answers(total, symbol);
}

PyResult la_neville_value(const std::vector<Value>& xs, const std::vector<Value>& ys, const Value& t) {
  if (auto fast = la_neville_value_fraction_free(xs, ys, t)) return std::move(*fast);
  return la_neville_value_classical(xs, ys, t);
}

// Keeps one column of the difference table at a time and collects the top entry of each. Needs at
// least one point, since front() of an empty vector is undefined, and as many ys as xs, which
// keeps i + k inside xs. For xs 0, 1, 3 and ys 1, 2, 10 the columns are [1, 2, 10], [1, 4] and
// [1], so the coefficients are 1, 1, 1.
PyResultOf<std::vector<Value>> la_divided_differences_classical(const std::vector<Value>& xs,
                                                                const std::vector<Value>& ys) {
  std::vector<Value> column = ys;
  std::vector<Value> coefficients{column.front()};
  for (std::size_t k = 1; k < xs.size(); ++k) {
    std::vector<Value> next;
    next.reserve(column.size() - 1);
    for (std::size_t i = 0; i + 1 < column.size(); ++i) {
      QV_TRY(rise, py::py_sub(column[i + 1], column[i]));
      // Entry i of column k spans x_i to x_(i+k), so the divisor is the distance between the
      // window's ends, not between neighbours.
      QV_TRY(run, py::py_sub(xs[i + k], xs[i]));
      QV_TRY(difference, py::py_truediv(rise, run));
      next.push_back(std::move(difference));
    }
    column = std::move(next);
    coefficients.push_back(column.front());
  }
  return coefficients;
}

// For xs 0, 1, ys 1, 3 and t = 2 the terms are 1 * (-1) and 3 * 2, giving 5. ys[i] is read
// unchecked, so ys must be at least as long as xs.
PyResult la_lagrange_sum_classical(const std::vector<Value>& xs, const std::vector<Value>& ys, const Value& t) {
  QV_TRY(total, la_fraction_zero());
  const Value one = Value::int64(1);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    QV_TRY(term, pyfrac::pyfrac_new(std::span<const Value>(&one, 1)));
    for (std::size_t j = 0; j < xs.size(); ++j) {
      // The factor for j == i would divide by xs[i] - xs[i], which is zero.
      if (j == i) continue;
      QV_TRY(numerator, py::py_sub(t, xs[j]));
      QV_TRY(denominator, py::py_sub(xs[i], xs[j]));
      QV_TRY(factor, py::py_truediv(numerator, denominator));
      QV_TRY(next, py::py_mul(term, factor));
      term = std::move(next);
    }
    QV_TRY(weighted, py::py_mul(ys[i], term));
    QV_TRY(sum, py::py_iadd(total, weighted));
    total = std::move(sum);
  }
  return total;
}

PyResult la_neville_value_classical(const std::vector<Value>& xs, const std::vector<Value>& ys, const Value& t) {
  std::vector<Value> p = ys;
  const std::size_t n = xs.size();
  // Column 1 reads p up to index n - 1; surplus ys are never used.
  if (p.size() < n) return std::unexpected(py::index_error());
  // p[i] holds the value at t of the interpolant through x_i .. x_(i+k); ascending i reads p[i+1]
  // before it is replaced.
  for (std::size_t k = 1; k < n; ++k) {
    // Each column is one entry shorter; the stale entries past its end are not read again.
    for (std::size_t i = 0; i + k < n; ++i) {
      QV_TRY(a, py::py_sub(t, xs[i + k]));
      QV_TRY(b, py::py_mul(a, p[i]));
      QV_TRY(c, py::py_sub(xs[i], t));
      QV_TRY(d, py::py_mul(c, p[i + 1]));
      QV_TRY(numerator, py::py_add(b, d));
      QV_TRY(denominator, py::py_sub(xs[i], xs[i + k]));
      QV_TRY(next, py::py_truediv(numerator, denominator));
      p[i] = std::move(next);
    }
  }
  // Reached with no points and no ys, where p[0] would not exist.
  if (p.empty()) return std::unexpected(py::index_error());
  return py::py_float(p[0]);
}

}  // namespace qv::la
