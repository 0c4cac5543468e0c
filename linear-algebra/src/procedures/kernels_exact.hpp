// The shared exact kernels: determinant, reduced row echelon form, rank, square solve, inverse and
// product over matrices of Fractions, with the pivot key and the range builder they share. Every
// arithmetic step is one counted runtime operator; the caller's lists are never written.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kSingularSystem =
    "the system has no unique solution (the coefficient matrix is singular)";
inline constexpr std::string_view kSingularMatrix =
    "the matrix is singular (its determinant is 0), so it has no inverse";

// start, start + step, ... while below stop (step > 0) or above it (step < 0); a zero step gives
// nothing. Counts no work step and cannot fail.
std::vector<py::Value> la_make_range(std::int64_t start, std::int64_t stop, std::int64_t step);

// The pivot key over the working matrix `matrix` (shared, not copied) and column `column`: called
// with a row index i it gives abs(matrix[i][column]).
py::Value la_pivot_key(py::Value matrix, std::int64_t column);

// The partial pivot of column `column` among rows start .. rows - 1 (start < rows): the first row
// of largest absolute entry, by max with la_pivot_key (one counted < per later candidate).
py::PyResultOf<std::int64_t> la_pivot_row(const py::Value& matrix, std::int64_t column, std::int64_t start,
                                          std::int64_t rows);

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
