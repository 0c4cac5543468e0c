// The vector-space capabilities: null space and column space of a matrix, linear independence of a
// list of vectors, Gram-Schmidt orthonormalisation and the coordinates of a vector in a basis. Every
// dependence is decided in exact Fractions; only Gram-Schmidt orthonormalises in floating point.
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// inputs: A, at most 10 x 10. {"nullity": n - rank, "basis": one vector per free column, in column
// order, that column's variable 1 and the other free variables 0}. Checked by a second run.
py::PyResult la_null_space_compute(std::span<const py::Value> inputs);
pack::NativeResult la_null_space_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: A, at most 10 x 10. {"dimension": the rank, "basis": the pivot columns of A as typed}.
// Checked by a second run.
py::PyResult la_column_space_compute(std::span<const py::Value> inputs);
pack::NativeResult la_column_space_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: vectors, one per row, at most 10 of at most 10 entries. {"independent": rank == count,
// "rank": the exact rank}. Checked by a second run.
py::PyResult la_linear_independence_compute(std::span<const py::Value> inputs);
pack::NativeResult la_linear_independence_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: vectors, independent, one per row. {"orthonormal": e1, ..., ek}: modified Gram-Schmidt
// with a second, re-orthogonalising pass, so e_j . v_j > 0 by construction.
py::PyResult la_gram_schmidt_compute(std::span<const py::Value> inputs);
pack::NativeResult la_gram_schmidt_check(py::PyResult computed, const pack::InputMap& inputs);
// Orthonormal rows, each e_i orthogonal to the inputs before v_i, e_i . v_i > 0 and every input
// rebuilt from its components: together these hold only for the Gram-Schmidt vectors of the input.
py::PyResult la_check_orthonormal_basis(const py::Value& inputs, const py::Value& outputs);

// inputs: basis (n independent rows of n entries), v (n entries). {"coordinates": c} with
// v = c1 b1 + ... + cn bn, solved exactly.
py::PyResult la_change_of_basis_compute(std::span<const py::Value> inputs);
pack::NativeResult la_change_of_basis_check(py::PyResult computed, const pack::InputMap& inputs);
// The protected step of the compute: c from the read basis rows and v, or the solver's error.
py::PyResult la_change_of_basis_solve(const py::Value& basis, const py::Value& v);

}  // namespace qv::la
