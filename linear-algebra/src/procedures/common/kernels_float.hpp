// The shared floating-point kernels: Euclidean and Frobenius norms, dot product, matrix-vector and
// matrix-matrix products, transpose. Products are the runtime's * on the entries as they are (exact
// for integers and Fractions), and every sum is one correctly rounded fsum of all its terms. The
// float range's exponents and powers of two (float_range.hpp) come with them.
#pragma once

#include <span>

#include "exact/float_range.hpp"
#include "py/value.hpp"

namespace qv::la {

// sqrt(fsum(x * x for x in v)), a Float; with a scale kept where the squares would overflow or
// underflow, so that the norm is right whenever it is a float (+inf beyond the largest) and is 0.0
// only for a vector of zeros.
py::PyResult la_compute_vector_norm(const py::Value& v);
// la_compute_vector_norm, except that a vector whose every square underflows to 0 keeps the norm
// 0.0: for the working column of a method run at the scale of its whole input, such entries (all
// below 2^-537) are rounding residue, the third column of a rank-deficient matrix's rotations.
py::PyResult la_compute_residue_norm(const py::Value& v);
// la_compute_vector_norm of a List of these Floats, with the same steps, from the doubles alone.
py::PyResult la_compute_vector_norm_of_doubles(std::span<const double> entries);
// sqrt(fsum of x * x over every entry, row by row), a Float, scaled as the vector norm is.
py::PyResult la_compute_frobenius_norm(const py::Value& A);
// fsum(a * b for a, b in zip(u, v)), a Float: the shorter argument sets the length.
py::PyResult la_dot_product(const py::Value& u, const py::Value& v);
// One Float per row of A: the dot product of the row with x.
py::PyResult la_multiply_matrix_vector(const py::Value& A, const py::Value& x);
// The columns of B (zip of its rows, formed before A is read), then one row of Floats per row of A.
py::PyResult la_multiply_matrices_float(const py::Value& A, const py::Value& B);
// The Lists of zip(*A): as many rows as A's shortest row, holding A's own entry values.
py::PyResult la_transpose_matrix(const py::Value& A);

}  // namespace qv::la
