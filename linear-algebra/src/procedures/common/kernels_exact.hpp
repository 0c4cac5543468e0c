// The shared exact kernels: determinant, reduced row echelon form, rank, square solve, inverse and
// product over matrices of Fractions. Every arithmetic step is one counted runtime operator; the
// caller's lists are never written.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "procedures/common/kernels_exact_support.hpp"
#include "py/value.hpp"

namespace qv::la {

// A square matrix's determinant as a Fraction; a singular matrix gives Fraction(0), a matrix
// without rows Fraction(1). Only the first n entries of each of the n rows are read.
py::PyResult la_compute_determinant(const py::Value& A);

// The reduced form: the Tuple (reduced matrix, List of pivot column Ints in increasing order).
// A matrix without rows fails with the runtime's index error.
py::PyResult la_compute_rref(const py::Value& A);

// The number of pivot columns, as an Int.
py::PyResult la_compute_rank(const py::Value& A);

// The unique x with A x = b, as a List; kSingularSystem when A is singular, whatever b is.
py::PyResult la_solve_square_system(const py::Value& A, const py::Value& b);

// The inverse of a square matrix, as a List of row Lists; kSingularMatrix when it has none.
py::PyResult la_invert_matrix(const py::Value& A);

// la_convert_to_float(la_invert_matrix(A)), the same Floats and steps, for callers that answer in
// Floats: the fast path rounds each entry from its unreduced quotient and never reduces it.
py::PyResult la_invert_matrix_to_floats(const py::Value& A);

// A B, each entry the sum Fraction(0) + a1 b1 + a2 b2 + ..., so a Fraction even for integer entries.
py::PyResult la_multiply_matrices(const py::Value& A, const py::Value& B);

// A^k (k >= 0) by repeated squaring from the n x n identity of Fractions: for each bit of k from the
// lowest, power = power square when the bit is set, then square = square square unless no higher bit
// is left (k = 64 costs six squarings and one product). Every product is la_multiply_matrices', work
// steps included.
py::PyResult la_power_matrix(const py::Value& A, std::int64_t k);

// A^k as k successive products power A from the identity: shares no product with la_power_matrix.
py::PyResult la_power_matrix_successive(const py::Value& A, std::int64_t k);

}  // namespace qv::la
