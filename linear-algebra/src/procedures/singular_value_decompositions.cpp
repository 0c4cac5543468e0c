// The capabilities that rest on the one-sided Jacobi SVD A = W S V^T: the singular values, the
// polar decomposition A = U P and the best rank-k approximation, each compute beside its check.
// A wide matrix is decomposed through its transpose, so the kernel always sees m >= n.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/decomposition_support.hpp"
#include "procedures/decompositions.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_exact.hpp"
#include "procedures/kernels_float.hpp"
#include "procedures/kernels_svd.hpp"
#include "procedures/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The SVD of A itself when it has no more columns than rows, else of its transpose; and which.
struct TallSvd {
  Value W, S, V;
  bool transposed = false;
};

PyResultOf<TallSvd> tall_svd(const Value& A) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  Value M = A;
  const bool transposed = m < n;
  if (transposed) {
    QV_TRY(T, la_transpose_matrix(A));
    M = std::move(T);
  }
  QV_TRY(svd, la_jacobi_svd(M));
  const auto& wsv = py::tuple_items(svd);
  return TallSvd{wsv[0], wsv[1], wsv[2], transposed};
}

// fsum over t of (left(t, i) * right(t, j)) for every i < rows, j < columns: a sum of rank-one
// terms, each product formed in the order the caller's term function gives.
template <typename Term>
PyResult sum_of_rank_one_terms(std::int64_t rows, std::int64_t columns, std::int64_t terms, Term term) {
  std::vector<Value> result;
  for (std::int64_t i = 0; i < rows; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < columns; ++j) {
      std::vector<Value> products;
      for (std::int64_t t = 0; t < terms; ++t) {
        QV_TRY(product, term(t, i, j));
        products.push_back(std::move(product));
      }
      QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(products))));
      row.push_back(std::move(sum));
    }
    result.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(result));
}

const Value& at(const Value& list, std::int64_t k) { return py::seq_record(list).items[static_cast<std::size_t>(k)]; }

// The refusal of a rank k that is no whole number from 1 to r, or nothing.
std::optional<py::PyError> rank_refusal(const Value& k, std::int64_t r) {
  auto refusal = [r]() -> py::PyError {
    auto digits = py::pyfmt_format_plain(Value::int64(r));
    if (!digits) return digits.error();
    return py::value_error(std::string(kLowRankOrder) + *digits);
  };
  if (k.is(py::ValueKind::Bool)) return refusal();
  auto whole = py::py_int(k);
  if (!whole) return whole.error();
  if (!py::py_eq(k, *whole)) return refusal();
  auto low = py::py_le(Value::int64(1), k);
  if (!low) return low.error();
  if (!*low) return refusal();
  auto high = py::py_le(k, Value::int64(r));
  if (!high) return high.error();
  if (!*high) return refusal();
  return std::nullopt;
}

}  // namespace

// ---- singular_values ----------------------------------------------------------------------------

PyResult la_singular_values_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  QV_TRY(svd, tall_svd(A));
  return py::make_dict({{py::make_str("singular_values"), svd.S}});
}

pack::NativeResult la_singular_values_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_singular_value_power_sums);
}

// ---- polar_decomposition ------------------------------------------------------------------------

PyResult la_polar_decomposition_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(exact));
  if (py::py_eq(det, Value::int64(0))) return refuse(kPolarSingular);
  QV_TRY(svd, la_jacobi_svd(A));
  const auto& wsv = py::tuple_items(svd);
  const Value &W = wsv[0], &S = wsv[1], &V = wsv[2];
  QV_TRY(n, length(A));
  QV_TRY(U, sum_of_rank_one_terms(n, n, n, [&](std::int64_t k, std::int64_t i, std::int64_t j) {
           return py::py_mul(at(at(W, k), i), at(at(V, k), j));
         }));
  QV_TRY(P0, sum_of_rank_one_terms(n, n, n, [&](std::int64_t k, std::int64_t i, std::int64_t j) -> PyResult {
           QV_TRY(scaled, py::py_mul(at(at(V, k), i), at(S, k)));
           return py::py_mul(scaled, at(at(V, k), j));
         }));
  QV_TRY(P, decomposition_support::symmetrized(P0));
  return py::make_dict({{py::make_str("U"), U}, {py::make_str("P"), P}});
}

pack::NativeResult la_polar_decomposition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_polar_factors);
}

// ---- low_rank_approximation ---------------------------------------------------------------------

PyResult la_low_rank_approximation_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  const Value& k_input = py::py_arg(inputs, 1);
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  const std::int64_t r = std::min(m, n);
  if (auto refusal = rank_refusal(k_input, r)) return std::unexpected(std::move(*refusal));
  QV_TRY(k_whole, py::py_int(k_input));
  QV_TRY(k, py::py_as_i64(k_whole));
  QV_TRY(svd, tall_svd(A));
  const Value &W = svd.W, &S = svd.S, &V = svd.V;
  if (k < r) {
    QV_TRY(gap, py::py_sub(at(S, k - 1), at(S, k)));
    const Value candidates[] = {Value::float64(1.0), at(S, 0)};
    QV_TRY(largest, py::py_min_max(candidates, true));
    QV_TRY(tolerance, py::py_mul(Value::float64(1e-9), largest));
    QV_TRY(tie, py::py_le(gap, tolerance));
    if (tie) return refuse(kLowRankTie);
  }
  QV_TRY(rows, length(at(W, 0)));
  QV_TRY(columns, length(at(V, 0)));
  QV_TRY(B, sum_of_rank_one_terms(rows, columns, k, [&](std::int64_t t, std::int64_t i, std::int64_t j) -> PyResult {
           QV_TRY(scaled, py::py_mul(at(S, t), at(at(W, t), i)));
           return py::py_mul(scaled, at(at(V, t), j));
         }));
  Value approximation = B;
  if (svd.transposed) {
    QV_TRY(back, la_transpose_matrix(B));
    approximation = std::move(back);
  }
  Value error2 = Value::float64(0.0);
  if (k < r) error2 = at(S, k);
  std::vector<Value> squares;
  for (std::int64_t t = k; t < r; ++t) {
    QV_TRY(square, py::py_mul(at(S, t), at(S, t)));
    squares.push_back(std::move(square));
  }
  QV_TRY(tail, pymath::py_fsum(py::make_list(std::move(squares))));
  QV_TRY(errorF, pymath::pymath_call("sqrt", tail));
  return py::make_dict({{py::make_str("approximation"), approximation},
                        {py::make_str("error2"), error2},
                        {py::make_str("errorF"), errorF}});
}

pack::NativeResult la_low_rank_approximation_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_low_rank_by_reversal);
}

}  // namespace qv::la
