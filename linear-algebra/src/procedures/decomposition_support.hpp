// The steps that the decomposition, matrix-function and matrix-norm capabilities and their
// verifications share: reading a matrix under MAX_DIM, exact leading minors, symmetrising, and the
// structural and deviation tests of claimed factors.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "py/value.hpp"

namespace qv::la::decomposition_support {

// A Value error with `text`: the refusal of one of the capability's conditions.
py::PyResult refuse(std::string_view text);
// dict[key] with a Str key; a missing key is the runtime's Key error.
py::PyResult lookup(const py::Value& dict, std::string_view key);
// la_read_matrix(value, "A", square, None, None, MAX_DIM): every capability here reads its matrix so.
py::PyResult read_matrix_a(const py::Value& value, bool square);

// Whether every leading principal minor of the exact square matrix E (first k rows cut to their
// first k entries, k = 1 .. n) is positive; the first that is not stops the test.
py::PyResultOf<bool> leading_minors_positive(const py::Value& E);

// max(values) of one List argument, as max([...]) reads it (the first of equal values kept); an
// empty list is the runtime's Value error.
py::PyResult largest_of(std::vector<py::Value> values);

// rows x columns Floats 0.0, every row its own List.
py::Value zero_matrix(std::int64_t rows, std::int64_t columns);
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
// Whether the float Cholesky factorisation of the n x n matrix X meets only positive pivots
// d = X[j][j] - sum L[j][k]^2: the test that X is positive definite.
py::PyResultOf<bool> cholesky_pivots_positive(const py::Value& X, std::int64_t n);

}  // namespace qv::la::decomposition_support
