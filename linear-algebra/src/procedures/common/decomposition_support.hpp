// The steps that the decomposition, matrix-function and matrix-norm capabilities and their
// verifications share: reading a matrix under MAX_DIM, exact leading minors, symmetrising, and the
// structural and deviation tests of claimed factors.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "py/error.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"
#include "py/value.hpp"

namespace qv::la::decomposition_support {

// A Value error with `text`: the refusal of one of the capability's conditions.
py::PyResult refuse(std::string_view text);
// dict[key] with a Str key; a missing key is the runtime's Key error.
py::PyResult lookup(const py::Value& dict, std::string_view key);
// la_read_matrix(value, "A", square, None, None, MAX_DIM): every capability here reads its matrix so.
py::PyResult read_matrix_a(const py::Value& value, bool square);

// Whether every leading principal minor of the exact square matrix E (la_make_exact_matrix's rows
// of Fractions) is positive: la_exactly_positive_definite, the one test of definiteness.
py::PyResultOf<bool> leading_minors_positive(const py::Value& E);
// The same verdict taken as the Cholesky and square-root computes take it: la_compute_determinant
// of each leading block in turn, from 1 x 1 up, each compared with 0 by py_le, stopping at the
// first that is not positive, so that the work counter counts those determinants and comparisons.
py::PyResultOf<bool> leading_minors_positive_in_turn(const py::Value& E);

// The sign of det A (-1, 0 or 1) for the entries of A as read (a typed 0.1 is 1/10), found once per
// request: a compute that refuses a singular A and its check that holds a factor to the sign ask
// the same.
py::PyResultOf<int> determinant_sign(const py::Value& A);

// max(values) of one List argument, as max([...]) reads it (the first of equal values kept); an
// empty list is the runtime's Value error.
py::PyResult largest_of(std::vector<py::Value> values);

// rows x columns Floats 0.0, every row its own List.
py::Value zero_matrix(std::int64_t rows, std::int64_t columns);
// f(x) for every entry of a sequence of rows, as a new List of new row Lists.
template <typename F>
py::PyResult map_entries(const py::Value& M, F f) {
  QV_TRY(source_rows, py::py_iter_collect(M));
  std::vector<py::Value> rows;
  for (const py::Value& row : source_rows) {
    QV_TRY(entries, py::py_iter_collect(row));
    std::vector<py::Value> mapped;
    for (const py::Value& x : entries) {
      QV_TRY(y, f(x));
      mapped.push_back(std::move(y));
    }
    rows.push_back(py::make_list(std::move(mapped)));
  }
  return py::make_list(std::move(rows));
}

// (M[i][j] + M[j][i]) / 2 for every entry of a square matrix: exactly symmetric, since a float sum
// does not depend on the order of its two terms.
py::PyResult symmetrized(const py::Value& M);

// max(1.0, |A|_F): the scale of a reconstruction error, absolute for small matrices.
py::PyResult frobenius_scale(const py::Value& A);
// The largest |x - y| over the rows of X and Y and their entries paired as zip pairs them; a NaN
// anywhere gives FAIL_RESIDUAL (la_max_residual), 0.0 when nothing is paired.
py::PyResult largest_deviation(const py::Value& X, const py::Value& Y);
// Whether X[i][j] == X[j][i] exactly for every i > j (all pairs are compared).
bool is_exactly_symmetric(const py::Value& X, std::int64_t n);
// Whether the test d <= 0 of each pivot of cholesky_factor is a counted comparison: the checks
// that decide definiteness by the recursion make it as one of their steps; the Cholesky compute,
// whose recursion has no such test (its A is positive definite as read), makes it uncounted.
enum class PivotTest { kCounted, kUncounted };
// The Cholesky-Banachiewicz recursion on the n x n matrix X, column by column in floating point:
// l_jj = sqrt(float(x_jj) - fsum(l_jk^2)), l_ij = (float(x_ij) - fsum(l_ik l_jk)) / l_jj, reading
// the diagonal and below. A pivot d <= 0 gives nothing: for an X positive definite as read it is a
// small pivot lost to rounding, never a square root or a division to attempt. Where it gives
// nothing and `failed_column` is given, that is set to the column of the pivot.
py::PyResultOf<std::optional<py::Value>> cholesky_factor(const py::Value& X, std::int64_t n,
                                                         PivotTest pivot_test = PivotTest::kCounted,
                                                         std::int64_t* failed_column = nullptr);
// The steps the recursion counts on an n x n matrix after the pivot d of column j is formed: one
// product per earlier column, one subtraction and one division for each entry below that pivot,
// and for every later column k its pivot's subtraction besides. The squares are powers and the
// sums fsum, which count none.
std::uint64_t cholesky_steps_after_pivot(std::int64_t n, std::int64_t j);
// Whether the polar factor P of a matrix whose largest entry is near 2^e passes the Cholesky test,
// on P scaled by 2^-e so that the test reads the same at every size. Where that scaling would drop
// a nonzero entry below the normal floats (P = [[2e-300, 1e-300], [1e-300, 1e300]] of
// [[1e-300, 1e300], [2e-300, 3]], whose pivot would read 0), P is tested as it stands: scaled down
// it loses digits it has, and at its own size no square in the test leaves the float range.
py::PyResultOf<bool> polar_factor_passes_cholesky(const py::Value& P, std::int64_t n, int e);

}  // namespace qv::la::decomposition_support
