// The Poisson capabilities, each compute beside its check. In one dimension L and f are made exact
// and the constant tridiagonal system (-1, 2, -1) is swept exactly, so only the answers are rounded;
// in two dimensions the 5-point system is eliminated in floating point within its band of half-width
// m, without pivoting: the matrix is symmetric, positive definite and diagonally dominant, so every
// pivot stays positive. Both checks work in floating point on the inputs as typed.
#include "exact/answer_range.hpp"
#include "procedures/numerical/poisson.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using kernel_access::set_entry;
using kernel_access::set_item;
using py::PyResult;
using py::Value;

constexpr std::string_view kLengthPositive = "the interval length L must be positive";
constexpr std::string_view kSpacingPositive = "the grid spacing h must be positive";

// The largest problems: 200 interior points in one dimension, a 12 x 12 grid (144 unknowns) in two.
constexpr std::int64_t kMostPoints = 200;
constexpr std::int64_t kMostGridSide = 12;
// The scale floor: only keeps an all-zero problem from dividing by zero.
constexpr double kTinyScale = 1e-300;

// max(|v| for v in values) over a list built first; an empty list fails as max() does.
PyResult largest_magnitude(const std::vector<Value>& values) {
  std::vector<Value> sizes;
  sizes.reserve(values.size());
  for (const Value& v : values) {
    QV_TRY(size, py::py_abs(v));
    sizes.push_back(std::move(size));
  }
  const Value list[] = {py::make_list(std::move(sizes))};
  return py::py_min_max(list, true);
}

PyResult larger_of(const Value& first, const Value& second) {
  const Value pair[] = {first, second};
  return py::py_min_max(pair, true);
}

}  // namespace

// ---- poisson_1d ---------------------------------------------------------------------------------

PyResult la_poisson_1d_compute(std::span<const Value> inputs) {
  QV_TRY(f_read, la_read_vector(py::py_arg(inputs, 0), py::make_str("f"), Value::none(), Value::int64(1),
                                Value::int64(kMostPoints)));
  const Value& L_typed = py::py_arg(inputs, 1);
  QV_TRY_VOID(la_check_finite(L_typed, py::make_str("L")));
  QV_TRY(not_positive, py::py_le(L_typed, Value::int64(0)));
  if (not_positive) return la_refuse(kLengthPositive);
  QV_TRY(count, py::py_len(f_read));
  QV_TRY(n, py::py_as_i64(count));
  QV_TRY(L, la_make_exact(L_typed, py::make_str(kExactEntryName)));
  QV_TRY(intervals, py::py_add(count, Value::int64(1)));
  QV_TRY(h, py::py_truediv(L, intervals));
  QV_TRY(f_exact, la_make_exact_vector(f_read));
  QV_TRY(f, py::py_iter_collect(f_exact));
  QV_TRY(h2, py::py_mul(h, h));
  std::vector<Value> d;
  d.reserve(f.size());
  for (const Value& fk : f) {
    QV_TRY(dk, py::py_mul(h2, fk));
    d.push_back(std::move(dk));
  }

  // The forward sweep of the Thomas algorithm; its denominators are (i + 2)/(i + 1), never zero.
  QV_TRY(zero, la_fraction_zero());
  std::vector<Value> c_sweep(d.size(), zero), d_sweep(d.size(), zero);
  QV_TRY(minus_one, la_make_exact(Value::int64(-1), py::make_str(kExactEntryName)));
  for (std::int64_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Value previous_c = i == 0 ? Value::int64(0) : c_sweep[k - 1];
    const Value previous_d = i == 0 ? Value::int64(0) : d_sweep[k - 1];
    QV_TRY(denominator, py::py_add(Value::int64(2), previous_c));
    QV_TRY(ci, py::py_truediv(minus_one, denominator));
    QV_TRY(numerator, py::py_add(d[k], previous_d));
    QV_TRY(di, py::py_truediv(numerator, denominator));
    c_sweep[k] = std::move(ci);
    d_sweep[k] = std::move(di);
  }
  std::vector<Value> u(d.size(), zero);
  for (std::int64_t i = n - 1; i >= 0; --i) {
    const auto k = static_cast<std::size_t>(i);
    Value carried = Value::int64(0);
    if (i < n - 1) {
      QV_TRY(product, py::py_mul(c_sweep[k], u[k + 1]));
      carried = std::move(product);
    }
    QV_TRY(ui, py::py_sub(d_sweep[k], carried));
    u[k] = std::move(ui);
  }
  // An answer beyond the float range, or all below it (u grows as L^2 f), is refused with its size.
  QV_TRY(u_float, la_float_answers(py::make_list(std::move(u)), "u"));
  QV_TRY(h_float, la_float_answers(h, "h"));
  return py::make_dict({{py::make_str("u"), std::move(u_float)}, {py::make_str("h"), std::move(h_float)}});
}

PyResult la_poisson_1d_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(f_list, la_input(inputs, "f"));
  QV_TRY(u_list, la_input(outputs, "u"));
  QV_TRY(f, py::py_iter_collect(f_list));
  QV_TRY(u_count, length(u_list));
  if (u_count != static_cast<std::int64_t>(f.size())) return la_get_fail_residual();
  QV_TRY(L, la_input(inputs, "L"));
  QV_TRY(h, py::py_truediv(L, Value::int64(static_cast<std::int64_t>(f.size()) + 1)));
  QV_TRY(u, py::py_iter_collect(u_list));
  std::vector<Value> w;
  w.reserve(u.size() + 2);
  w.push_back(Value::float64(0.0));
  for (Value& value : u) w.push_back(std::move(value));
  w.push_back(Value::float64(0.0));

  std::vector<Value> defects;
  defects.reserve(f.size());
  for (std::size_t k = 1; k <= f.size(); ++k) {
    QV_TRY(twice, py::py_mul(Value::int64(2), w[k]));
    QV_TRY(left, py::py_sub(twice, w[k - 1]));
    QV_TRY(both, py::py_sub(left, w[k + 1]));
    // h (h f), not h^2 f: h^2 alone leaves the float range for an L near 1e-160 or 1e160 whose
    // answer lies well inside it.
    QV_TRY(hf, py::py_mul(h, f[k - 1]));
    QV_TRY(source, py::py_mul(h, hf));
    QV_TRY(r, py::py_sub(both, source));
    defects.push_back(std::move(r));
  }
  QV_TRY(r_max, largest_magnitude(defects));
  QV_TRY(w_max, largest_magnitude(w));
  QV_TRY(f_max, largest_magnitude(f));
  QV_TRY(four_w, py::py_mul(Value::int64(4), w_max));
  QV_TRY(hf_max, py::py_mul(h, f_max));
  QV_TRY(hh_f, py::py_mul(h, hf_max));
  QV_TRY(size, py::py_add(four_w, hh_f));
  QV_TRY(scale, larger_of(Value::float64(kTinyScale), size));
  QV_TRY(e1, py::py_truediv(r_max, scale));
  QV_TRY(h_claimed, la_input(outputs, "h"));
  QV_TRY(h_difference, py::py_sub(h_claimed, h));
  QV_TRY(h_error, py::py_abs(h_difference));
  QV_TRY(e2, py::py_truediv(h_error, h));
  return larger_of(e1, e2);
}

pack::NativeResult la_poisson_1d_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_poisson_1d_residual);
}

// ---- poisson_2d ---------------------------------------------------------------------------------

PyResult la_poisson_2d_compute(std::span<const Value> inputs) {
  QV_TRY(F, la_read_matrix(py::py_arg(inputs, 0), py::make_str("f"), Value::boolean(false), Value::none(),
                           Value::none(), Value::int64(kMostGridSide)));
  const Value& h = py::py_arg(inputs, 1);
  QV_TRY_VOID(la_check_finite(h, py::make_str("h")));
  QV_TRY(not_positive, py::py_le(h, Value::int64(0)));
  if (not_positive) return la_refuse(kSpacingPositive);
  QV_TRY(n, length(F));
  QV_TRY(first_row, item(F, 0));
  QV_TRY(m, length(first_row));
  const std::int64_t N = n * m;
  const std::int64_t p = m;
  // The system is solved for h' = h / 2^p and f' = f / 2^q, p and q the binary exponents of h and of
  // max |f_ij|, and its solution scaled back by 2^(2p + q): the elimination is exact under such a
  // scaling, so the answer is the one of the unscaled system wherever h^2 f stays a full-precision
  // float, and found where it does not (h near 1e-160 or 1e160).
  QV_TRY(h_typed, py::py_as_f64(h));
  const int p_exponent = la_binary_exponent(h_typed);
  double f_largest = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < m; ++j) {
      QV_TRY(fij, entry(F, i, j));
      QV_TRY(fij_typed, py::py_as_f64(fij));
      f_largest = std::max(f_largest, std::fabs(fij_typed));
    }
  }
  const int q_exponent = la_binary_exponent(f_largest);
  const Value h_float = Value::float64(la_times_power_of_two(h_typed, -p_exponent));
  QV_TRY(h2, py::py_mul(h_float, h_float));

  // Dense rows, of which only the band |column - row| <= m is ever read or written.
  std::vector<Value> A;
  A.reserve(static_cast<std::size_t>(N));
  for (std::int64_t k = 0; k < N; ++k)
    A.push_back(py::make_list(std::vector<Value>(static_cast<std::size_t>(N), Value::float64(0.0))));
  std::vector<Value> b;
  b.reserve(static_cast<std::size_t>(N));
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < m; ++j) {
      QV_TRY(fij, entry(F, i, j));
      QV_TRY(fij_typed, py::py_as_f64(fij));
      QV_TRY(bk, py::py_mul(h2, Value::float64(la_times_power_of_two(fij_typed, -q_exponent))));
      b.push_back(std::move(bk));
    }
  }
  const Value Alist = py::make_list(A);
  const Value minus_one = Value::float64(-1.0);
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < m; ++j) {
      const std::int64_t k = i * m + j;
      QV_TRY_VOID(set_entry(Alist, k, k, Value::float64(4.0)));
      if (j > 0) QV_TRY_VOID(set_entry(Alist, k, k - 1, minus_one));
      if (j < m - 1) QV_TRY_VOID(set_entry(Alist, k, k + 1, minus_one));
      if (i > 0) QV_TRY_VOID(set_entry(Alist, k, k - m, minus_one));
      if (i < n - 1) QV_TRY_VOID(set_entry(Alist, k, k + m, minus_one));
    }
  }

  for (std::int64_t col = 0; col < N; ++col) {
    const std::int64_t end = std::min(N, col + p + 1);
    const Value& pivot_row = A[static_cast<std::size_t>(col)];
    QV_TRY(pivot, item(pivot_row, col));
    for (std::int64_t r = col + 1; r < end; ++r) {
      const Value& row = A[static_cast<std::size_t>(r)];
      QV_TRY(below, item(row, col));
      if (py::py_eq(below, Value::int64(0))) continue;
      QV_TRY(factor, py::py_truediv(below, pivot));
      for (std::int64_t c = col; c < end; ++c) {
        QV_TRY(arc, item(row, c));
        QV_TRY(acc, item(pivot_row, c));
        QV_TRY(product, py::py_mul(factor, acc));
        QV_TRY(updated, py::py_sub(arc, product));
        QV_TRY_VOID(set_item(row, c, std::move(updated)));
      }
      QV_TRY(product, py::py_mul(factor, b[static_cast<std::size_t>(col)]));
      QV_TRY(updated, py::py_sub(b[static_cast<std::size_t>(r)], product));
      b[static_cast<std::size_t>(r)] = std::move(updated);
    }
  }

  std::vector<Value> x(static_cast<std::size_t>(N), Value::float64(0.0));
  for (std::int64_t i = N - 1; i >= 0; --i) {
    const Value& row = A[static_cast<std::size_t>(i)];
    const std::int64_t end = std::min(N, i + p + 1);
    std::vector<Value> terms;
    for (std::int64_t c = i + 1; c < end; ++c) {
      QV_TRY(aic, item(row, c));
      QV_TRY(term, py::py_mul(aic, x[static_cast<std::size_t>(c)]));
      terms.push_back(std::move(term));
    }
    QV_TRY(s, pymath::py_fsum(py::make_list(std::move(terms))));
    QV_TRY(aii, item(row, i));
    QV_TRY(rest, py::py_sub(b[static_cast<std::size_t>(i)], s));
    QV_TRY(xi, py::py_truediv(rest, aii));
    x[static_cast<std::size_t>(i)] = std::move(xi);
  }
  std::vector<double> solved;
  solved.reserve(x.size());
  for (const Value& xi : x) solved.push_back(xi.float_value());
  QV_TRY(scaled, la_scaled_float_answers(solved, 2 * p_exponent + q_exponent, "u"));
  const std::vector<Value>& entries = py::seq_record(scaled).items;
  std::vector<Value> u;
  u.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i)
    u.push_back(py::make_list(std::vector<Value>(entries.begin() + i * m, entries.begin() + (i + 1) * m)));
  return py::make_dict({{py::make_str("u"), py::make_list(std::move(u))}});
}

PyResult la_poisson_2d_residual(const Value& inputs, const Value& outputs) {
  QV_TRY(f, la_input(inputs, "f"));
  QV_TRY(u, la_input(outputs, "u"));
  QV_TRY(h, la_input(inputs, "h"));
  QV_TRY(n, length(f));
  QV_TRY(f0, item(f, 0));
  QV_TRY(m, length(f0));
  QV_TRY(shape, la_get_shape(u));
  if (!py::py_eq(shape, py::make_tuple({Value::int64(n), Value::int64(m)}))) return la_get_fail_residual();

  // u inside the grid, the boundary value 0.0 outside it.
  auto U = [&](std::int64_t i, std::int64_t j) -> PyResult {
    if (i < 0 || i >= n || j < 0 || j >= m) return Value::float64(0.0);
    return entry(u, i, j);
  };
  std::vector<Value> defects;
  defects.reserve(static_cast<std::size_t>(n * m));
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < m; ++j) {
      QV_TRY(centre, entry(u, i, j));
      QV_TRY(r, py::py_mul(Value::int64(4), centre));
      const std::pair<std::int64_t, std::int64_t> neighbours[] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
      for (const auto& [ni, nj] : neighbours) {
        QV_TRY(value, U(ni, nj));
        QV_TRY(less, py::py_sub(r, value));
        r = std::move(less);
      }
      QV_TRY(fij, entry(f, i, j));
      QV_TRY(hf, py::py_mul(h, fij));
      QV_TRY(source, py::py_mul(h, hf));
      QV_TRY(rij, py::py_sub(r, source));
      defects.push_back(std::move(rij));
    }
  }
  QV_TRY(r_max, largest_magnitude(defects));
  QV_TRY(u_rows, py::py_iter_collect(u));
  std::vector<Value> u_entries;
  for (const Value& row : u_rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    for (Value& e : entries) u_entries.push_back(std::move(e));
  }
  QV_TRY(f_rows, py::py_iter_collect(f));
  std::vector<Value> f_entries;
  for (const Value& row : f_rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    for (Value& e : entries) f_entries.push_back(std::move(e));
  }
  QV_TRY(u_max, largest_magnitude(u_entries));
  QV_TRY(f_max, largest_magnitude(f_entries));
  QV_TRY(eight_u, py::py_mul(Value::int64(8), u_max));
  QV_TRY(hf_max, py::py_mul(h, f_max));
  QV_TRY(hh_f, py::py_mul(h, hf_max));
  QV_TRY(size, py::py_add(eight_u, hh_f));
  QV_TRY(scale, larger_of(Value::float64(kTinyScale), size));
  return py::py_truediv(r_max, scale);
}

pack::NativeResult la_poisson_2d_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_poisson_2d_residual);
}

}  // namespace qv::la
