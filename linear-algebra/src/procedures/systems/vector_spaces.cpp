// The vector-space capabilities, each compute beside its check. Null space, column space and
// independence are read off the exact reduced row echelon form and checked by recomputation;
// Gram-Schmidt tests independence exactly and orthonormalises in floating point; the change of
// basis solves its square system exactly and is checked by rebuilding v.
#include "procedures/systems/vector_spaces.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/common/check.hpp"
#include "procedures/common/check_tolerance.hpp"
#include "procedures/common/componentwise_check.hpp"
#include "exact/decimal_units.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/systems/subspace_measures.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using kernel_access::entry;
using kernel_access::item;
using kernel_access::length;
using matrix_access::lookup;
using matrix_access::measure_against_recompute;
using matrix_access::refuse;
using matrix_access::with_output;
using py::PyResult;
using py::PyResultOf;
using py::Value;

constexpr std::string_view kDependentVectors = "the vectors must be linearly independent";
constexpr std::string_view kDependentBasis = "the basis vectors are linearly dependent, so they are not a basis";
// Exactly independent vectors whose floats leave a remainder that rounds to nothing (entries of
// 1e267 beside 1e-233 in one vector): no orthonormal vector can be formed from it.
constexpr std::string_view kDependentInFloats =
    "the vectors are dependent to working precision: their orthonormal basis cannot be computed in floating point";


// Gram-Schmidt sweeps each vector twice: one pass of modified Gram-Schmidt leaves components of the
// order of the rounding times the conditioning; the second removes them again.
constexpr int kOrthogonalisationPasses = 2;

Value fraction_of(std::int64_t n) { return py::make_fraction(py::Rational(n)); }

// The exact reduced form of a matrix input read under `name`: (R, pivot column indices).
struct Reduced {
  Value read;
  Value R;
  std::vector<std::int64_t> pivots;
};

PyResultOf<Reduced> read_reduced(const Value& value, std::string_view name) {
  QV_TRY(read, la_read_limited_matrix(value, name, false));
  QV_TRY(exact, la_make_exact_matrix(read));
  QV_TRY(reduced, la_compute_rref(exact));
  const auto& parts = py::tuple_items(reduced);
  QV_TRY(pivot_values, py::py_iter_collect(parts[1]));
  std::vector<std::int64_t> pivots;
  for (const Value& p : pivot_values) {
    QV_TRY(index, py::py_as_i64(p));
    pivots.push_back(index);
  }
  return Reduced{std::move(read), parts[0], std::move(pivots)};
}

// The check of a capability that has no cheaper reference than running its compute again on the
// inputs as typed, compared output by output.
template <std::size_t N>
pack::NativeResult check_by_recompute(PyResult computed, const pack::InputMap& inputs, std::string_view symbol,
                                      py::PyResult (*compute)(std::span<const Value>),
                                      const std::string_view (&keys)[N]) {
  return la_run_check(std::move(computed), inputs, [&](const Value& in, const Value& out) -> PyResult {
    QV_TRY(input, lookup(in, symbol));
    return measure_against_recompute(out, compute(std::span<const Value>(&input, 1)), keys);
  });
}

// The vector w - c e, entry by entry (the product first, then the difference).
PyResult subtract_component(const Value& w, const Value& c, const Value& e) {
  QV_TRY(ws, py::py_iter_collect(w));
  QV_TRY(es, py::py_iter_collect(e));
  std::vector<Value> reduced;
  reduced.reserve(ws.size());
  for (std::size_t i = 0; i < ws.size() && i < es.size(); ++i) {
    QV_TRY(product, py::py_mul(c, es[i]));
    QV_TRY(difference, py::py_sub(ws[i], product));
    reduced.push_back(std::move(difference));
  }
  return py::make_list(std::move(reduced));
}

// Whether |e . f| <= kCheckTolerance for every f of `basis` (all Lists of Floats): the check holds
// the computed vectors' orthogonality to the engine's own bound on a shown answer's residual.
bool orthogonal_to(const Value& e, const std::vector<Value>& basis) {
  const auto& x = py::seq_record(e).items;
  for (const Value& f : basis) {
    const auto& y = py::seq_record(f).items;
    double dot = 0.0;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) dot += x[i].float_value() * y[i].float_value();
    if (!(std::fabs(dot) <= kCheckTolerance)) return false;
  }
  return true;
}

// V scaled near 1 by one power of two, or, when the largest entries of its rows lie more than
// kBalancedBand binary orders apart, each row by its own.
PyResult rows_in_balance(const Value& V) {
  int lowest = 0, highest = 0;
  bool first = true;
  for (const Value& row : py::seq_record(V).items) {
    if (la_largest_magnitude(row) == 0.0) continue;
    const int e = la_largest_exponent(row);
    lowest = first ? e : std::min(lowest, e);
    highest = first ? e : std::max(highest, e);
    first = false;
  }
  if (highest - lowest <= float_range::kBalancedBand) return la_scaled_by_power_of_two(V, -la_balancing_exponent(V));
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(V).items) {
    QV_TRY(scaled, la_scaled_by_power_of_two(row, -la_largest_exponent(row)));
    rows.push_back(std::move(scaled));
  }
  return py::make_list(std::move(rows));
}

// The vector w / r.
PyResult divided(const Value& w, const Value& r) {
  QV_TRY(ws, py::py_iter_collect(w));
  std::vector<Value> out;
  out.reserve(ws.size());
  for (const Value& x : ws) {
    QV_TRY(q, py::py_truediv(x, r));
    out.push_back(std::move(q));
  }
  return py::make_list(std::move(out));
}

}  // namespace

// ---- null_space ---------------------------------------------------------------------------------

PyResult la_null_space_compute(std::span<const Value> inputs) {
  QV_TRY(reduced, read_reduced(py::py_arg(inputs, 0), "A"));
  QV_TRY(n, la_count_columns(reduced.read));
  std::vector<bool> is_pivot(static_cast<std::size_t>(n), false);
  for (std::int64_t p : reduced.pivots) is_pivot[static_cast<std::size_t>(p)] = true;
  std::vector<Value> basis;
  for (std::int64_t f = 0; f < n; ++f) {
    if (is_pivot[static_cast<std::size_t>(f)]) continue;
    std::vector<Value> vector(static_cast<std::size_t>(n), fraction_of(0));
    vector[static_cast<std::size_t>(f)] = fraction_of(1);
    // Negated exactly, so a zero entry is 0.0 and never -0.0.
    for (std::size_t i = 0; i < reduced.pivots.size(); ++i) {
      QV_TRY(r, entry(reduced.R, static_cast<std::int64_t>(i), f));
      QV_TRY(negated, py::py_neg(r));
      vector[static_cast<std::size_t>(reduced.pivots[i])] = std::move(negated);
    }
    QV_TRY(floats, la_convert_to_float(py::make_list(std::move(vector))));
    basis.push_back(std::move(floats));
  }
  const auto nullity = static_cast<double>(basis.size());
  return py::make_dict({{py::make_str("nullity"), Value::float64(nullity)},
                        {py::make_str("basis"), py::make_list(std::move(basis))}});
}

pack::NativeResult la_null_space_check(PyResult computed, const pack::InputMap& inputs) {
  static constexpr std::string_view kKeys[] = {"nullity", "basis"};
  return check_by_recompute(std::move(computed), inputs, "A", la_null_space_compute, kKeys);
}

// ---- column_space -------------------------------------------------------------------------------

PyResult la_column_space_compute(std::span<const Value> inputs) {
  // The pivots are decided exactly, but the basis holds the user's own numbers: a column that is
  // nearly, not exactly, a combination of the ones before it is a pivot column.
  QV_TRY(reduced, read_reduced(py::py_arg(inputs, 0), "A"));
  QV_TRY(rows, py::py_iter_collect(reduced.read));
  std::vector<Value> basis;
  for (std::int64_t j : reduced.pivots) {
    std::vector<Value> column;
    column.reserve(rows.size());
    for (const Value& row : rows) {
      QV_TRY(a, item(row, j));
      QV_TRY(a_float, py::py_float(a));
      column.push_back(std::move(a_float));
    }
    basis.push_back(py::make_list(std::move(column)));
  }
  const auto dimension = static_cast<double>(reduced.pivots.size());
  return py::make_dict({{py::make_str("dimension"), Value::float64(dimension)},
                        {py::make_str("basis"), py::make_list(std::move(basis))}});
}

pack::NativeResult la_column_space_check(PyResult computed, const pack::InputMap& inputs) {
  static constexpr std::string_view kKeys[] = {"dimension", "basis"};
  return check_by_recompute(std::move(computed), inputs, "A", la_column_space_compute, kKeys);
}

// ---- linear_independence ------------------------------------------------------------------------

PyResult la_linear_independence_compute(std::span<const Value> inputs) {
  QV_TRY(vectors, la_read_limited_matrix(py::py_arg(inputs, 0), "vectors", false));
  QV_TRY(exact, la_make_exact_matrix(vectors));
  QV_TRY(rank, la_compute_rank(exact));
  QV_TRY(count, py::py_len(vectors));
  QV_TRY(rank_float, py::py_float(rank));
  return py::make_dict({{py::make_str("independent"), Value::boolean(py::py_eq(rank, count))},
                        {py::make_str("rank"), std::move(rank_float)}});
}

pack::NativeResult la_linear_independence_check(PyResult computed, const pack::InputMap& inputs) {
  static constexpr std::string_view kKeys[] = {"independent", "rank"};
  return check_by_recompute(std::move(computed), inputs, "vectors", la_linear_independence_compute, kKeys);
}

// ---- gram_schmidt -------------------------------------------------------------------------------

PyResult la_gram_schmidt_compute(std::span<const Value> inputs) {
  QV_TRY(vectors, la_read_limited_matrix(py::py_arg(inputs, 0), "vectors", false));
  QV_TRY(k, length(vectors));
  QV_TRY(n, la_count_columns(vectors));
  // More vectors than entries are dependent without any elimination.
  if (n < k) return refuse(kDependentVectors);
  QV_TRY(exact, la_make_exact_matrix(vectors));
  QV_TRY(rank, la_compute_rank(exact));
  if (!py::py_eq(rank, Value::int64(k))) return refuse(kDependentVectors);

  QV_TRY(rows, py::py_iter_collect(vectors));
  std::vector<Value> orthonormal;
  orthonormal.reserve(rows.size());
  for (const Value& v : rows) {
    // The orthonormal vector does not change when v is scaled: a v of entries near 1e-308 or 1e300
    // is orthogonalised scaled near 1 by a power of two, and one of ordinary size as it is.
    QV_TRY(w_as_typed, la_convert_to_float(v));
    QV_TRY(w, la_scaled_by_power_of_two(w_as_typed, -la_balancing_exponent(w_as_typed)));
    for (int pass = 0; pass < kOrthogonalisationPasses; ++pass) {
      for (const Value& e : orthonormal) {
        QV_TRY(c, la_dot_product(e, w));
        QV_TRY(reduced, subtract_component(w, c, e));
        w = std::move(reduced);
      }
    }
    QV_TRY(r, la_compute_vector_norm(w));
    // What is left of v after the sweeps is a direction only while it is a normal float: below that
    // its entries have lost their digits (a rest of 1e-200 beside a v of 1 is still one).
    if (r.is(py::ValueKind::Float) && r.float_value() < float_range::kSmallestNormal) return refuse(kDependentInFloats);
    QV_TRY(e, divided(w, r));
    // The rest is a new direction of the basis only if it came out orthogonal to the others: a v whose
    // components beside the earlier vectors lie below their rounding (rows 1e100 apart in scale)
    // leaves a rest of rounding debris, which no number of sweeps turns into that direction.
    if (!orthogonal_to(e, orthonormal)) return refuse(kDependentInFloats);
    // Nor is it one when e . v is not positive: the part of v along e then lies below the rounding
    // of v's parts along the others, and the orientation that makes the basis unique is lost.
    QV_TRY(v_near_one, la_scaled_by_power_of_two(w_as_typed, -la_largest_exponent(w_as_typed)));
    QV_TRY(along, la_dot_product(e, v_near_one));
    if (!(along.float_value() > 0.0)) return refuse(kDependentInFloats);
    orthonormal.push_back(std::move(e));
  }
  return with_output("orthonormal", py::make_list(std::move(orthonormal)));
}

PyResult la_check_orthonormal_basis(const Value& inputs, const Value& outputs) {
  QV_TRY(V_in, lookup(inputs, "vectors"));
  // Every measure is unchanged when V is scaled: it is judged scaled near 1 by a power of two.
  // The Gram-Schmidt vectors do not change either when one input is scaled, so rows more than
  // kBalancedBand binary orders apart are judged each scaled near 1: at the largest row's scale a
  // row of 1e-100 beside one of 1e300 would underflow to zeros and fail the sign test.
  QV_TRY(V, rows_in_balance(V_in));
  QV_TRY(Q, lookup(outputs, "orthonormal"));
  QV_TRY(k, length(V));
  QV_TRY(n, la_count_columns(V));
  if (!la_has_shape(Q, k, n)) return la_get_fail_residual();

  QV_TRY(Qt, la_transpose_matrix(Q));
  QV_TRY(G, la_multiply_matrices_float(Q, Qt));
  QV_TRY(I, la_make_identity(Value::int64(k)));
  QV_TRY(m1, la_largest_deviation(G, I));

  QV_TRY(Vt, la_transpose_matrix(V));
  QV_TRY(P, la_multiply_matrices_float(Q, Vt));
  QV_TRY(norm_v, la_compute_frobenius_norm(V));
  QV_TRY(s, la_residual_scale(norm_v));
  std::vector<Value> below_diagonal;
  for (std::int64_t i = 0; i < k; ++i) {
    for (std::int64_t j = 0; j < i; ++j) {
      QV_TRY(p, entry(P, i, j));
      QV_TRY(magnitude, py::py_abs(p));
      below_diagonal.push_back(std::move(magnitude));
    }
  }
  QV_TRY(largest_below, la_max_residual(below_diagonal));
  QV_TRY(m2, py::py_truediv(largest_below, s));
  // e_i . v_i > 0: the orientation that makes the answer unique (a negated row is orthonormal too).
  for (std::int64_t i = 0; i < k; ++i) {
    QV_TRY(p, entry(P, i, i));
    QV_TRY(not_positive, py::py_le(p, Value::int64(0)));
    if (not_positive) return la_get_fail_residual();
  }
  QV_TRY(Pt, la_transpose_matrix(P));
  QV_TRY(R, la_multiply_matrices_float(Pt, Q));
  QV_TRY(span_deviation, la_largest_deviation(R, V));
  QV_TRY(m3, py::py_truediv(span_deviation, s));
  const Value measures[] = {m1, m2, m3};
  return la_max_residual(measures);
}

pack::NativeResult la_gram_schmidt_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_orthonormal_basis);
}

// ---- change_of_basis ----------------------------------------------------------------------------

PyResult la_change_of_basis_solve(const Value& basis, const Value& v) {
  // B = 10^q D: D^T y = v is solved, c = 10^-q y exactly, at the cost of a basis near 1.
  QV_TRY(exact, la_make_exact_matrix_in_decimal_units(basis));
  // The basis vectors are the rows; as the columns of the system they solve B^T c = v.
  QV_TRY(columns, la_transpose_matrix(exact.matrix()));
  QV_TRY(exact_v, la_make_exact_vector(v));
  QV_TRY(y, la_solve_square_system(columns, exact_v));
  return la_exact_times_power_of_ten(y, -exact.q());
}

PyResult la_change_of_basis_compute(std::span<const Value> inputs) {
  QV_TRY(basis, la_read_limited_matrix(py::py_arg(inputs, 0), "basis", true));
  QV_TRY(n, py::py_len(basis));
  QV_TRY(v, la_read_vector(py::py_arg(inputs, 1), py::make_str("v"), n, Value::int64(1), Value::none()));
  PyResult c = la_change_of_basis_solve(basis, v);
  if (!c && c.error().kind == py::PyErrorKind::Value) return refuse(kDependentBasis);
  if (!c) return c;
  // Rounded once; coordinates whose largest no normal float holds are refused with their size.
  QV_TRY(coordinates, la_float_answers(*c, "coordinates"));
  return with_output("coordinates", std::move(coordinates));
}

pack::NativeResult la_change_of_basis_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(basis, lookup(in, "basis"));
    QV_TRY(coordinates, lookup(out, "coordinates"));
    QV_TRY(v, lookup(in, "v"));
    QV_TRY(count_c, length(coordinates));
    QV_TRY(count_v, length(v));
    if (count_c != count_v) return la_get_fail_residual();
    // B^T c - v entry by entry against |B^T| |c| + |v|, with B and v the exact values the compute
    // solved with: relative to each entry at every scale, so a wrong coordinate that contributes
    // little beside a basis entry 1e140 times larger still fails.
    QV_TRY(exact_basis, la_make_exact_matrix(basis));
    QV_TRY(columns, la_transpose_matrix(exact_basis));
    QV_TRY(exact_v, la_make_exact_vector(v));
    return la_componentwise_residual(columns, coordinates, exact_v, true, RoundedFactor::kRight);
  });
}

}  // namespace qv::la
