// The shared floating-point kernels: Euclidean and Frobenius norms, dot product, matrix-vector and
// matrix-matrix products, transpose. Products are the runtime's * on the entries as they are (exact
// for integers and Fractions), and every sum is one correctly rounded fsum of all its terms.
#pragma once

#include "py/value.hpp"

namespace qv::la {

// sqrt(fsum(x * x for x in v)), a Float.
py::PyResult la_compute_vector_norm(const py::Value& v);
// sqrt(fsum of x * x over every entry, row by row), a Float.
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
