// Householder QR. Column k is reflected onto -sign(x_0)|x| e_1 (so v_0 = x_0 + sign(x_0)|x| never
// cancels), the reflections are applied to R as they are found and to the thin identity in reverse
// order for Q; R keeps its top n rows with exact zeros below the diagonal, and every row whose
// diagonal came out negative is negated together with its column of Q.
//
// Column scale is kept per column. Every step is homogeneous in the column it changes (v depends only
// on the direction of x, and column j - 2 (v . column j) v is linear in column j), so A D, D a
// diagonal of powers of two, factors as Q and R D bit for bit while nothing leaves the normal range.
// A column whose largest entry lies outside [2^-200, 2^200] is therefore factored scaled near 1 and
// its column of R scaled back; a column of ordinary size is factored as it is. Scaling the whole
// matrix instead pushed a column of entries near 1e-300 beside one near 1e300 to 0.0, and a column
// of entries near 1e-170 beside one near 1 had a norm whose squares all underflowed, so it got no
// reflection at all. The part of a column left below the diagonal is scaled the same way before its
// vector is formed, so a nearly dependent column is still reflected. Rows far apart in size (more
// than 2^40) are factored in the order of decreasing size, each step pivoting on the row of its
// column's largest entry, and Q's rows put back: row sorting with row pivoting keeps Householder QR
// accurate row by row, as for weighted least-squares problems.
#include "procedures/decompositions/kernels_qr.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "procedures/common/decomposition_support.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using kernel_access::set_entry;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// M[i][j] -= 2 (v . M[k:, j]) v[i - k] for i = k .. m - 1 and every column j from `first` to
// `last` - 1: the reflection I - 2 v v^T on rows k and below, the inner product summed before the
// column changes.
PyResultOf<void> reflect(const Value& M, const Value& v, std::int64_t k, std::int64_t m, std::int64_t first,
                         std::int64_t last) {
  const auto& vs = py::seq_record(v).items;
  for (std::int64_t j = first; j < last; ++j) {
    std::vector<Value> products;
    for (std::int64_t i = k; i < m; ++i) {
      QV_TRY(x, entry(M, i, j));
      QV_TRY(product, py::py_mul(vs[static_cast<std::size_t>(i - k)], x));
      products.push_back(std::move(product));
    }
    QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(products))));
    QV_TRY(s, py::py_mul(Value::int64(2), sum));
    for (std::int64_t i = k; i < m; ++i) {
      QV_TRY(x, entry(M, i, j));
      QV_TRY(step, py::py_mul(s, vs[static_cast<std::size_t>(i - k)]));
      QV_TRY(reflected, py::py_sub(x, step));
      QV_TRY_VOID(set_entry(M, i, j, std::move(reflected)));
    }
  }
  return {};
}

// The unit Householder vector of column k from row k down, or nothing when that part reflects to
// a vector of length 0. The vector does not depend on the part's scale, so a part far from 1 is
// brought near 1 first and its norm never underflows to 0.0 while it has a nonzero entry.
PyResultOf<std::optional<Value>> householder_vector(const Value& R, std::int64_t k, std::int64_t m) {
  std::vector<Value> part;
  for (std::int64_t i = k; i < m; ++i) {
    QV_TRY(r, entry(R, i, k));
    part.push_back(std::move(r));
  }
  const Value part_list = py::make_list(std::move(part));
  QV_TRY(scaled_part, la_scaled_by_power_of_two(part_list, -la_balancing_exponent(part_list)));
  std::vector<Value> x = py::seq_record(scaled_part).items;
  QV_TRY(norm_x, la_compute_vector_norm(py::make_list(x)));
  QV_TRY(signed_norm, pymath::py_copysign(norm_x, x[0]));
  QV_TRY(alpha, py::py_neg(signed_norm));
  QV_TRY(head, py::py_sub(x[0], alpha));
  x[0] = std::move(head);
  QV_TRY(norm_v, la_compute_vector_norm(py::make_list(x)));
  if (py::py_eq(norm_v, Value::int64(0))) return std::optional<Value>{};
  for (Value& entry_v : x) {
    QV_TRY(unit, py::py_truediv(entry_v, norm_v));
    entry_v = std::move(unit);
  }
  return std::optional<Value>{py::make_list(std::move(x))};
}

// Scales every column of the Float matrix M in place by the power of two that brings its largest
// entry into [1/2, 1) when that entry lies outside [2^-kBalancedBand, 2^kBalancedBand] (as
// la_balancing_exponent decides); the exponents, 0 for a column left as it is.
PyResultOf<std::vector<int>> balance_columns(const Value& M, std::int64_t m, std::int64_t n) {
  std::vector<int> exponents;
  for (std::int64_t j = 0; j < n; ++j) {
    std::vector<Value> column;
    for (std::int64_t i = 0; i < m; ++i) {
      QV_TRY(x, entry(M, i, j));
      column.push_back(std::move(x));
    }
    const int e = la_balancing_exponent(py::make_list(std::move(column)));
    exponents.push_back(e);
    if (e == 0) continue;
    for (std::int64_t i = 0; i < m; ++i) {
      QV_TRY(x, entry(M, i, j));
      // From the entry as read: a subnormal float keeps only some of its typed digits.
      QV_TRY_VOID(set_entry(M, i, j, Value::float64(la_as_read_times_power_of_two(x.float_value(), -e))));
    }
  }
  return exponents;
}

// Rows whose largest entries lie further apart than this are factored in the order of decreasing
// size: a row below about 2^-52 of one that a reflection mixes it with is otherwise lost to the
// rounding of the large entries, and a nonsingular matrix got a zero on the diagonal of R. A
// threshold of precision (2^12 above the rounding unit), not of the float range, so it stays here.
constexpr double kRowSpread = 0x1p-40;

// The order of the rows of M by decreasing largest magnitude, stably, when some nonzero row lies
// below kRowSpread of the largest; nothing otherwise, so a matrix of rows of like size is factored
// as it stands.
std::optional<std::vector<std::size_t>> row_order(const Value& M) {
  std::vector<double> sizes;
  for (const Value& row : py::seq_record(M).items) {
    double largest = 0.0;
    for (const Value& x : py::seq_record(row).items) {
      largest = std::fmax(largest, std::fabs(x.float_value()));
    }
    sizes.push_back(largest);
  }
  const double top = *std::max_element(sizes.begin(), sizes.end());
  bool spread = false;
  for (double size : sizes) spread = spread || (size > 0.0 && size < kRowSpread * top);
  if (!spread) return std::nullopt;
  std::vector<std::size_t> order(sizes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&sizes](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  return order;
}

// The row from k down whose entry in column k has the largest magnitude (the first of equals).
PyResultOf<std::int64_t> pivot_row(const Value& M, std::int64_t k, std::int64_t m) {
  std::int64_t pivot = k;
  double largest = -1.0;
  for (std::int64_t i = k; i < m; ++i) {
    QV_TRY(x, entry(M, i, k));
    const double magnitude = std::fabs(x.float_value());
    if (magnitude > largest) {
      largest = magnitude;
      pivot = i;
    }
  }
  return pivot;
}

PyResultOf<void> swap_rows(const Value& M, std::int64_t a, std::int64_t b) {
  QV_TRY(row_a, item(M, a));
  QV_TRY(row_b, item(M, b));
  QV_TRY_VOID(kernel_access::set_item(M, a, row_b));
  return kernel_access::set_item(M, b, row_a);
}

}  // namespace

PyResult la_factor_qr_householder(const Value& A) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  QV_TRY(float_rows, decomposition_support::map_entries(A, py::py_float));
  QV_TRY(column_exponents, balance_columns(float_rows, m, n));
  // Rows far apart in size are factored largest first (P A = Q' R, so Q = P^T Q'), as a weighted
  // least-squares problem is: then each row keeps its own relative accuracy.
  const auto order = row_order(float_rows);
  Value R = float_rows;
  if (order) {
    std::vector<Value> sorted;
    for (std::size_t i : *order) sorted.push_back(py::seq_record(float_rows).items[i]);
    R = py::make_list(std::move(sorted));
  }

  std::vector<std::optional<Value>> reflectors;
  // With rows far apart each step also takes as its pivot the row of the largest entry of column k
  // (from row k down): a zero there in the largest row otherwise made the reflection mix that row
  // into the small ones.
  std::vector<std::int64_t> pivots;
  for (std::int64_t k = 0; k < n; ++k) {
    if (order) {
      QV_TRY(pivot, pivot_row(R, k, m));
      pivots.push_back(pivot);
      if (pivot != k) QV_TRY_VOID(swap_rows(R, k, pivot));
    }
    QV_TRY(v, householder_vector(R, k, m));
    if (v) QV_TRY_VOID(reflect(R, *v, k, m, k, n));
    reflectors.push_back(std::move(v));
  }

  std::vector<Value> q_rows;
  for (std::int64_t i = 0; i < m; ++i) {
    std::vector<Value> row(static_cast<std::size_t>(n), Value::float64(0.0));
    if (i < n) row[static_cast<std::size_t>(i)] = Value::float64(1.0);
    q_rows.push_back(py::make_list(std::move(row)));
  }
  const Value Q = py::make_list(std::move(q_rows));
  for (std::int64_t k = n - 1; k >= 0; --k) {
    const auto& v = reflectors[static_cast<std::size_t>(k)];
    if (v) QV_TRY_VOID(reflect(Q, *v, k, m, 0, n));
    if (order && pivots[static_cast<std::size_t>(k)] != k) QV_TRY_VOID(swap_rows(Q, k, pivots[static_cast<std::size_t>(k)]));
  }

  std::vector<Value> upper;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      if (i <= j) {
        QV_TRY(x, entry(R, i, j));
        const int e = column_exponents[static_cast<std::size_t>(j)];
        row.push_back(Value::float64(la_times_power_of_two(x.float_value(), e)));
      } else {
        row.push_back(Value::float64(0.0));
      }
    }
    upper.push_back(py::make_list(std::move(row)));
  }
  for (std::int64_t i = 0; i < n; ++i) {
    QV_TRY(diagonal, py::py_getitem(upper[static_cast<std::size_t>(i)], Value::int64(i)));
    QV_TRY(negative, py::py_lt(diagonal, Value::int64(0)));
    if (!negative) continue;
    std::vector<Value> negated;
    for (const Value& x : py::seq_record(upper[static_cast<std::size_t>(i)]).items) {
      QV_TRY(minus_x, py::py_neg(x));
      negated.push_back(std::move(minus_x));
    }
    upper[static_cast<std::size_t>(i)] = py::make_list(std::move(negated));
    for (std::int64_t r = 0; r < m; ++r) {
      QV_TRY(q, entry(Q, r, i));
      QV_TRY(minus_q, py::py_neg(q));
      QV_TRY_VOID(set_entry(Q, r, i, std::move(minus_q)));
    }
  }
  if (order) {
    std::vector<Value> unsorted(static_cast<std::size_t>(m));
    for (std::size_t i = 0; i < order->size(); ++i) unsorted[(*order)[i]] = py::seq_record(Q).items[i];
    return py::make_tuple({py::make_list(std::move(unsorted)), py::make_list(std::move(upper))});
  }
  return py::make_tuple({Q, py::make_list(std::move(upper))});
}

}  // namespace qv::la
