// The capabilities that rest on the one-sided Jacobi SVD A = W S V^T: the singular values, the
// polar decomposition A = U P and the best rank-k approximation, each compute beside its check.
// A wide matrix is decomposed through its transpose, so the kernel always sees m >= n.
//
// The kernel decomposes A scaled by a power of two; each answer is formed at that scale and
// multiplied back at the end, so it is the same bits as when formed from the unscaled values, and an
// answer whose size no float holds (a singular value above 1e308 from entries near it, or a whole
// answer below the normal range) is refused with its size instead of coming out as inf or null.
// The singular values and the low-rank errors are read with each value's own exponent, so a value
// far below sigma_1 (columns 1e200 apart) is not rounded away at the shared scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "procedures/decompositions/singular_value_answers.hpp"
#include "reading/readers.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using singular_value_answers::low_rank_answer;
using singular_value_answers::rank_refusal;
using singular_value_answers::scaled_back_scalar;
using singular_value_answers::tail_length;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The SVD of A itself when it has no more columns than rows, else of its transpose; and which. S
// is the scaled one: A = 2^exponent W S V^T.
struct TallSvd {
  Value W, S, V;
  int exponent = 0;
  std::vector<ScaledDouble> sigma;
  bool column_scales = false;
  bool transposed = false;
};

// With `values_only` the values may come from the exact route where the sweeps do not converge
// (la_jacobi_svd_values), and W and V are then None.
PyResultOf<TallSvd> tall_svd(const Value& A, bool always_column_scales = false, bool values_only = false) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  Value M = A;
  const bool transposed = m < n;
  if (transposed) {
    QV_TRY(T, la_transpose_matrix(A));
    M = std::move(T);
  }
  QV_TRY(svd, values_only ? la_jacobi_svd_values(M) : la_jacobi_svd_scaled(M, false, always_column_scales));
  return TallSvd{svd.W, svd.S, svd.V, svd.exponent, std::move(svd.sigma), svd.column_scales, transposed};
}

// The largest |x| over the Float entries of a matrix.
double largest_magnitude(const Value& M) {
  double largest = 0.0;
  for (const Value& row : py::seq_record(M).items)
    for (const Value& x : py::seq_record(row).items) largest = std::fmax(largest, std::fabs(x.float_value()));
  return largest;
}

// The matrix M formed at the kernel's scale, multiplied back by 2^exponent; refused as `symbol` when
// its largest entry does not fit a float. Smaller entries round as they must.
PyResult scaled_back_matrix(const Value& M, int exponent, std::string_view symbol) {
  QV_TRY_VOID(la_scaled_size_refusal(largest_magnitude(M), exponent, symbol, BelowNormal::kRefusedUnconfirmed));
  return la_scaled_by_power_of_two(M, exponent);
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

// The matrix of the exact binary values of float(entry): the matrix the kernel decomposed.
PyResult decomposed_entries(const Value& A) {
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(A).items) {
    std::vector<Value> entries;
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(f, py::py_float(x));
      QV_TRY(exact, py::float_as_ratio(f.float_value()));
      entries.push_back(py::make_fraction(std::move(exact)));
    }
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

// Whether the values found with each column at its own scale do not multiply to the exact
// determinant of the Gram matrix of the decomposed matrix: some value is lost. The entries are read
// by their binary values, the numbers the kernel worked on: a subnormal entry is up to half of
// 2^-1074 from its decimal (the float of 1e-320 is 1e-5 of itself below 10^-320), which the product
// would see as a lost value.
PyResultOf<bool> values_lost(const Value& A, const TallSvd& svd) {
  if (!svd.column_scales) return false;
  QV_TRY(E, decomposed_entries(A));
  QV_TRY(T, la_transpose_matrix(E));
  QV_TRY(G, svd.transposed ? la_multiply_matrices(E, T) : la_multiply_matrices(T, E));
  QV_TRY(gram_determinant, la_compute_determinant(G));
  ScaledSvd values;
  values.sigma = svd.sigma;
  values.column_scales = true;
  QV_TRY(holds, la_sigma_product_holds(values, gram_determinant));
  return !holds;
}

// The refusal kSvdBeyondScale where values_lost; nothing otherwise.
PyResultOf<void> refuse_lost_values(const Value& A, const TallSvd& svd) {
  QV_TRY(lost, values_lost(A, svd));
  if (lost) return std::unexpected(py::value_error(std::string(kSvdBeyondScale)));
  return {};
}

const Value& at(const Value& list, std::int64_t k) { return py::seq_record(list).items[static_cast<std::size_t>(k)]; }

}  // namespace

// ---- singular_values ----------------------------------------------------------------------------

PyResult la_singular_values_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  QV_TRY(svd, tall_svd(A, false, true));
  QV_TRY(lost, values_lost(A, svd));
  // The largest value decides whether the answer fits; a smaller one rounds like any component.
  QV_TRY_VOID(la_scaled_size_refusal(svd.sigma[0].fraction, svd.sigma[0].exponent, "singular_values",
                                     BelowNormal::kRefusedUnconfirmed));
  // Values the per-column sweeps lost are found exactly instead.
  QV_TRY(sigma, lost ? la_exact_sigma(A) : la_refined_sigma(A, std::move(svd.sigma)));
  std::vector<Value> values;
  for (const auto& value : sigma) {
    // A nonzero value that would show as 0.0 is refused with its size, as the exact answers are:
    // 0.0 says that A is singular.
    if (la_rounds_to_zero(value.fraction, value.exponent))
      QV_TRY_VOID(
          la_scaled_size_refusal(value.fraction, value.exponent, "singular_values", BelowNormal::kRefusedUnconfirmed));
    values.push_back(Value::float64(la_sigma_value(value)));
  }
  return py::make_dict({{py::make_str("singular_values"), py::make_list(std::move(values))}});
}

pack::NativeResult la_singular_values_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_singular_value_power_sums);
}

// ---- polar_decomposition ------------------------------------------------------------------------

namespace {

// Whether sigma_(n-1) + sigma_n < kPolarExactGap sigma_1 for the values of the sweeps (n >= 3). The
// sweeps with each column at its own scale (entries far apart in size) know their small values
// relative to themselves, but not the small entries of U that W V^T forms from them: of a graded
// matrix they answered entries some 1e60 to 1e150 times their own size, within the rounding of the
// large ones.
bool polar_gap_below(const ScaledSvd& svd) {
  const std::size_t n = svd.sigma.size();
  if (n < 3) return false;
  const ScaledDouble& top = svd.sigma[0];
  if (top.fraction == 0.0) return false;
  const auto relative = [&](const ScaledDouble& x) { return la_times_power_of_two(x.fraction, x.exponent - top.exponent); };
  return relative(svd.sigma[n - 2]) + relative(svd.sigma[n - 1]) < kPolarExactGap * top.fraction;
}

// U = I and P = A, exactly, where A is exactly symmetric positive definite (on the entries as read):
// the factors the sweeps would give with rounding residues in place of U's zeros. P is A's own
// floats, subnormal ones too, as every answer below the normal floats is answered.
PyResultOf<std::optional<Value>> positive_definite_factors(const Value& A, const Value& exact, std::int64_t n) {
  if (!decomposition_support::is_exactly_symmetric(exact, n)) return std::optional<Value>();
  QV_TRY(definite, decomposition_support::leading_minors_positive(exact));
  if (!definite) return std::optional<Value>();
  const Value U = decomposition_support::zero_matrix(n, n);
  for (std::int64_t i = 0; i < n; ++i) QV_TRY_VOID(kernel_access::set_entry(U, i, i, Value::float64(1.0)));
  QV_TRY(P, decomposition_support::map_entries(A, py::py_float));
  return std::optional<Value>(py::make_dict({{py::make_str("U"), U}, {py::make_str("P"), P}}));
}

}  // namespace

PyResult la_polar_decomposition_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(exact));
  if (py::py_eq(det, Value::int64(0))) return refuse(kPolarSingular);
  QV_TRY(n, length(A));
  // The decomposition and the products U = W V^T and P = V S V^T are formed on every route, so that
  // the work counter counts them wherever an exact answer then takes their place.
  auto decomposed = la_jacobi_svd_scaled(A, true);
  QV_TRY(definite, positive_definite_factors(A, exact, n));
  if (!decomposed) {
    if (definite && decomposed.error().kind == py::PyErrorKind::Value) return *definite;
    return std::unexpected(std::move(decomposed.error()));
  }
  const ScaledSvd& svd = *decomposed;
  const Value &W = svd.W, &S = svd.S, &V = svd.V;
  QV_TRY(U, sum_of_rank_one_terms(n, n, n, [&](std::int64_t k, std::int64_t i, std::int64_t j) {
           return py::py_mul(at(at(W, k), i), at(at(V, k), j));
         }));
  QV_TRY(P0, sum_of_rank_one_terms(n, n, n, [&](std::int64_t k, std::int64_t i, std::int64_t j) -> PyResult {
           QV_TRY(scaled, py::py_mul(at(at(V, k), i), at(S, k)));
           return py::py_mul(scaled, at(at(V, k), j));
         }));
  QV_TRY(P_scaled, decomposition_support::symmetrized(P0));
  if (definite) return *definite;
  if (polar_gap_below(svd)) {
    // U moves by the sweeps' rounding over sigma_(n-1) + sigma_n: it is formed exactly instead.
    QV_TRY(factors, la_polar_exact_factors(A));
    if (factors) return *factors;
  }
  QV_TRY(P, scaled_back_matrix(P_scaled, svd.exponent, "P"));
  return py::make_dict({{py::make_str("U"), U}, {py::make_str("P"), P}});
}

pack::NativeResult la_polar_decomposition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_polar_factors);
}

// ---- low_rank_approximation ---------------------------------------------------------------------

// Whether sigma_k and sigma_(k+1) count as equal (within 1e-9), for 1 <= k < r. Relative to sigma_1
// for the plain sweeps at every size: the scaled values keep the gap's ratio to sigma_1 exactly (an
// absolute floor of 1e-9 would call every gap of a matrix of entries near 1e-60 a tie). Values found
// with each column at its own scale are known relative to themselves, so there the gap is measured
// against sigma_k: against sigma_1 every sigma_k below 1e-9 sigma_1 would be a tie, which for
// columns scaled 1e-100 apart is nearly every k.
PyResultOf<bool> values_tie(const TallSvd& svd, std::int64_t k) {
  const auto& upper = svd.sigma[static_cast<std::size_t>(k - 1)];
  const auto& lower = svd.sigma[static_cast<std::size_t>(k)];
  const Value scale = svd.column_scales ? Value::float64(upper.fraction) : at(svd.S, 0);
  const int apart = lower.exponent - upper.exponent;
  QV_TRY(gap, svd.column_scales ? py::py_sub(scale, Value::float64(la_times_power_of_two(lower.fraction, apart)))
                                : py::py_sub(at(svd.S, k - 1), at(svd.S, k)));
  QV_TRY(tolerance, py::py_mul(Value::float64(1e-9), scale));
  return py::py_le(gap, tolerance);
}

PyResult la_low_rank_approximation_compute(std::span<const Value> inputs) {
  QV_TRY(answer, la_low_rank_approximation_answer(inputs));
  return std::move(answer.outputs);
}

PyResultOf<LowRankAnswer> la_low_rank_approximation_answer(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  const Value& k_input = py::py_arg(inputs, 1);
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  const std::int64_t r = std::min(m, n);
  if (auto refusal = rank_refusal(k_input, r)) return std::unexpected(std::move(*refusal));
  QV_TRY(k_whole, py::py_int(k_input));
  QV_TRY(k, py::py_as_i64(k_whole));
  QV_TRY(first_svd, tall_svd(A));
  TallSvd svd = std::move(first_svd);
  QV_TRY_VOID(refuse_lost_values(A, svd));
  if (k < r) {
    QV_TRY(tie, values_tie(svd, k));
    // The plain sweeps know a value only to within about 1e-16 sigma_1, so below 1e-9 sigma_1 every
    // pair of values looks tied there, although columns a few powers of ten apart in scale (1e-19,
    // 1e-6, 1e5) have sigma_k and sigma_(k+1) as far apart as any. The exact rank tells the zero
    // values; when both are nonzero the per-column sweeps find them relative to themselves (their
    // product held against the exact determinant where A has full rank) and judge the tie again.
    // A real tie (equal values, or two zeros) stays one; only a matrix that the shared scale finds
    // a tie in is decomposed again, so every other answer is the shared scale's.
    if (tie && !svd.column_scales) {
      QV_TRY(exact, la_make_exact_matrix(A));
      QV_TRY(rank_value, la_compute_rank(exact));
      QV_TRY(rank, py::py_as_i64(rank_value));
      if (rank >= k) {
        QV_TRY(rescaled, tall_svd(A, true));
        QV_TRY_VOID(refuse_lost_values(A, rescaled));
        svd = std::move(rescaled);
        if (rank == k) {
          // sigma_(k+1) is exactly 0 and sigma_k is not: no tie, whatever residue the sweeps left.
          tie = false;
        } else {
          QV_TRY(again, values_tie(svd, k));
          tie = again;
        }
      }
    }
    if (tie) return std::unexpected(py::value_error(std::string(kLowRankTie)));
  }
  const Value &W = svd.W, &S = svd.S, &V = svd.V;
  QV_TRY(rows, length(at(W, 0)));
  QV_TRY(columns, length(at(V, 0)));
  QV_TRY(B, sum_of_rank_one_terms(rows, columns, k, [&](std::int64_t t, std::int64_t i, std::int64_t j) -> PyResult {
           QV_TRY(scaled, py::py_mul(at(S, t), at(at(W, t), i)));
           return py::py_mul(scaled, at(at(V, t), j));
         }));
  QV_TRY(approximation, scaled_back_matrix(B, svd.exponent, "approximation"));
  if (svd.transposed) {
    QV_TRY(back, la_transpose_matrix(approximation));
    approximation = std::move(back);
  }
  // The errors are the tail values, each made right relative to itself.
  if (k < r) {
    QV_TRY(refined, la_refined_sigma(A, std::move(svd.sigma)));
    svd.sigma = std::move(refined);
  }
  Value error2 = Value::float64(0.0);
  if (k < r) {
    const auto& next = svd.sigma[static_cast<std::size_t>(k)];
    QV_TRY(scaled, scaled_back_scalar(next.fraction, next.exponent, "error2"));
    error2 = std::move(scaled);
  }
  QV_TRY(errorF_scaled, tail_length(svd.sigma, k, r));
  QV_TRY(errorF, scaled_back_scalar(errorF_scaled.fraction, errorF_scaled.exponent, "errorF"));
  return low_rank_answer(std::move(approximation), std::move(error2), std::move(errorF), svd.sigma, k);
}

pack::NativeResult la_low_rank_approximation_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_low_rank_by_reversal);
}

}  // namespace qv::la
