// The shared steps of the decomposition capabilities and their verifications.
#include "procedures/common/decomposition_support.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exact/exact_definiteness.hpp"
#include "exact/exact_reading.hpp"
#include "exact/request_memo.hpp"
#include "procedures/common/check.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la::decomposition_support {

using kernel_access::entry;
using kernel_access::set_entry;
using py::PyResult;
using py::PyResultOf;
using py::Value;

PyResult refuse(std::string_view text) { return std::unexpected(py::value_error(std::string(text))); }

PyResult lookup(const Value& dict, std::string_view key) { return py::py_getitem(dict, py::make_str(key)); }

PyResult read_matrix_a(const Value& value, bool square) {
  QV_TRY(limit, la_get_max_dim());
  return la_read_matrix(value, py::make_str("A"), Value::boolean(square), Value::none(), Value::none(), limit);
}

PyResultOf<bool> leading_minors_positive(const Value& E) {
  auto rows = la_exact_rows(E);
  if (!rows) return std::unexpected(py::type_error("the matrix is not one of numbers"));
  return la_exactly_positive_definite(*rows);
}

// Exact arithmetic is assumed of E's entries, since a minor is compared with 0 with no tolerance.
// For [[1, 2], [2, 1]] the first minor is 1, the second 1 - 4 = -3, and the answer is false.
PyResultOf<bool> leading_minors_positive_in_turn(const Value& E) {
  const auto& rows = py::seq_record(E).items;
  for (std::size_t k = 1; k <= rows.size(); ++k) {
    std::vector<Value> block;
    for (std::size_t i = 0; i < k; ++i) {
      const auto& entries = py::seq_record(rows[i]).items;
      // The block takes the first k entries of each of the first k rows, copied into new Lists so
      // that E stays as it is.
      block.push_back(py::make_list(std::vector<Value>(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(k))));
    }
    QV_TRY(minor, la_compute_determinant(py::make_list(std::move(block))));
    QV_TRY(not_positive, py::py_le(minor, Value::int64(0)));
    if (not_positive) return false;
  }
  return true;
}

PyResultOf<int> determinant_sign(const Value& A) {
  QV_TRY(E, la_exact_matrix_entries(A));
  // The memo is keyed by the exact entries E, not by A as given, and the elimination runs only
  // when no sign is remembered for them.
  return la_remembered(&RequestMemo::determinant_signs, E,
                       [&]() -> PyResultOf<int> { return la_exact_determinant_sign(E); });
}

PyResult largest_of(std::vector<Value> values) {
  const Value list = py::make_list(std::move(values));
  return py::py_min_max(std::span<const Value>(&list, 1), true);
}

Value zero_matrix(std::int64_t rows, std::int64_t columns) {
  std::vector<Value> result;
  // The row is built anew on each pass because set_entry writes into it in place; one List shared
  // by the rows would show each write in all of them.
  for (std::int64_t i = 0; i < rows; ++i)
    result.push_back(py::make_list(std::vector<Value>(static_cast<std::size_t>(columns), Value::float64(0.0))));
  return py::make_list(std::move(result));
}

PyResult symmetrized(const Value& M) {
  const auto n = static_cast<std::int64_t>(py::seq_record(M).items.size());
  std::vector<Value> rows;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < n; ++j) {
      QV_TRY(a, entry(M, i, j));
      QV_TRY(b, entry(M, j, i));
      QV_TRY(sum, py::py_add(a, b));
      QV_TRY(mean, py::py_truediv(sum, Value::int64(2)));
      row.push_back(std::move(mean));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

PyResult frobenius_scale(const Value& A) {
  QV_TRY(norm, la_compute_frobenius_norm(A));
  const Value candidates[] = {Value::float64(1.0), norm};
  return py::py_min_max(candidates, true);
}

PyResult largest_deviation(const Value& X, const Value& Y) {
  QV_TRY(x_rows, py::py_iter_collect(X));
  QV_TRY(y_rows, py::py_iter_collect(Y));
  std::vector<Value> deviations;
  for (std::size_t i = 0; i < x_rows.size() && i < y_rows.size(); ++i) {
    QV_TRY(xs, py::py_iter_collect(x_rows[i]));
    QV_TRY(ys, py::py_iter_collect(y_rows[i]));
    for (std::size_t j = 0; j < xs.size() && j < ys.size(); ++j) {
      QV_TRY(difference, py::py_sub(xs[j], ys[j]));
      QV_TRY(magnitude, py::py_abs(difference));
      deviations.push_back(std::move(magnitude));
    }
  }
  return la_max_residual(deviations);
}

bool is_exactly_symmetric(const Value& X, std::int64_t n) {
  bool symmetric = true;
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = 0; j < i; ++j) {
      // An entry that cannot be read counts as asymmetry, so a matrix smaller than n x n gives
      // false and not an error.
      auto a = entry(X, i, j);
      auto b = entry(X, j, i);
      if (!a || !b || !py::py_eq(*a, *b)) symmetric = false;
    }
  return symmetric;
}

// For n = 3, j = 0: column 0 has two entries below the pivot at 2 steps each, column 1 its pivot's
// subtraction and one entry at 3 steps, column 2 its pivot's subtraction alone, so 4 + 4 + 1 = 9.
std::uint64_t cholesky_steps_after_pivot(std::int64_t n, std::int64_t j) {
  std::uint64_t steps = 0;
  for (std::int64_t k = j; k < n; ++k) {
    if (k > j) steps += 1;
    // Each of the n - 1 - k entries below the pivot costs k products, one subtraction and one
    // division, hence k + 2.
    steps += static_cast<std::uint64_t>((n - 1 - k) * (k + 2));
  }
  return steps;
}

// For X = [[4, 2], [2, 5]] column 0 gives l_00 = 2 and l_10 = 2 / 2 = 1; column 1 then has the
// pivot 5 - 1 = 4 and l_11 = 2. Symmetry of X is not tested here: entries above the diagonal are
// never read, so a caller that needs it asks is_exactly_symmetric.
PyResultOf<std::optional<Value>> cholesky_factor(const Value& X, std::int64_t n, PivotTest pivot_test,
                                                 std::int64_t* failed_column) {
  // L is filled in place, and what lies above its diagonal keeps the 0.0 set here.
  const Value L = zero_matrix(n, n);
  const Value two = Value::int64(2);
  for (std::int64_t j = 0; j < n; ++j) {
    std::vector<Value> squares;
    for (std::int64_t k = 0; k < j; ++k) {
      QV_TRY(l, entry(L, j, k));
      QV_TRY(square, py::py_pow(l, two));
      squares.push_back(std::move(square));
    }
    QV_TRY(xjj, entry(X, j, j));
    QV_TRY(diagonal, py::py_float(xjj));
    // fsum rounds the exact sum once, so the order of the squares does not matter; for column 0
    // the list is empty and the sum is 0.0.
    QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(squares))));
    QV_TRY(d, py::py_sub(diagonal, sum));
    bool not_positive = false;
    if (pivot_test == PivotTest::kCounted) {
      QV_TRY(counted, py::py_le(d, Value::int64(0)));
      not_positive = counted;
    } else {
      QV_TRY(pivot, py::py_as_f64(d));
      // Written as a negation so that a NaN pivot also counts as not positive.
      not_positive = !(pivot > 0.0);
    }
    if (not_positive) {
      // The column is written only on this path, so a caller must look at the returned optional
      // before reading it.
      if (failed_column != nullptr) *failed_column = j;
      // An empty optional is a verdict and not an error: the recursion ran, but X has no factor.
      // Returning here keeps the square root and the divisions below from meeting this pivot.
      return std::optional<Value>{};
    }
    QV_TRY(root, pymath::pymath_call("sqrt", d));
    QV_TRY_VOID(set_entry(L, j, j, root));
    // The products need row j and row i in the columns before j, which earlier passes have filled;
    // this is why the work goes column by column.
    for (std::int64_t i = j + 1; i < n; ++i) {
      std::vector<Value> products;
      for (std::int64_t k = 0; k < j; ++k) {
        QV_TRY(a, entry(L, i, k));
        QV_TRY(b, entry(L, j, k));
        QV_TRY(product, py::py_mul(a, b));
        products.push_back(std::move(product));
      }
      QV_TRY(xij, entry(X, i, j));
      // The entry becomes a float before the subtraction, so that a Fraction in X does not carry
      // exact arithmetic into the recursion.
      QV_TRY(value, py::py_float(xij));
      QV_TRY(inner, pymath::py_fsum(py::make_list(std::move(products))));
      QV_TRY(numerator, py::py_sub(value, inner));
      QV_TRY(l, py::py_truediv(numerator, root));
      QV_TRY_VOID(set_entry(L, i, j, std::move(l)));
    }
  }
  return std::optional<Value>{L};
}

PyResultOf<bool> polar_factor_passes_cholesky(const Value& P, std::int64_t n, int e) {
  int k = -e;
  // Only scaling down (k < 0) can push an entry below the normal floats, so P is not searched
  // otherwise.
  if (k < 0) {
    // The test k < 0 in the loop's condition ends the outer loop too once k has been set to 0,
    // since the break leaves only the inner one.
    for (std::int64_t i = 0; i < n && k < 0; ++i)
      for (std::int64_t j = 0; j < n; ++j) {
        QV_TRY(p, entry(P, i, j));
        QV_TRY(x, py::py_as_f64(p));
        // With e = 1000 an entry 2^-100 would become 2^-1100, below 2^-1022, so k turns to 0 and P
        // is tested unscaled. A zero entry is passed over, as scaling leaves it 0.
        if (x != 0.0 && std::fabs(la_times_power_of_two(x, k)) < float_range::kSmallestNormal) {
          k = 0;
          break;
        }
      }
  }
  QV_TRY(tested, la_scaled_by_power_of_two(P, k));
  QV_TRY(factor, cholesky_factor(tested, n));
  return factor.has_value();
}

}  // namespace qv::la::decomposition_support
