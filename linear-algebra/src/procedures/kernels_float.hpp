// The shared floating-point kernels: Euclidean and Frobenius norms, dot product, matrix-vector and
// matrix-matrix products, transpose. Products are the runtime's * on the entries as they are (exact
// for integers and Fractions), and every sum is one correctly rounded fsum of all its terms.
#pragma once

#include <span>

#include "py/value.hpp"

namespace qv::la {

// sqrt(fsum(x * x for x in v)), a Float; with a scale kept where the squares would overflow or
// underflow in part, so that the norm is right whenever it is a float (+inf beyond the largest). A
// vector whose every square underflows to 0 keeps the norm 0.0.
py::PyResult la_compute_vector_norm(const py::Value& v);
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

// Scaling by powers of two, exact in binary floating point: a compute or check whose answer is
// homogeneous in an input runs on the input scaled near 1 and scales its answer back.
//
// The e with 2^(e-1) <= |x| < 2^e, for a finite x other than 0 (subnormals included); 0 otherwise.
int la_binary_exponent(double x);
// The s with x 2^-2s in [1/2, 2), for a finite x > 0 (subnormals included); 0 otherwise. The
// symmetric scaling D A D with D = diag(2^-s_i) of a_ii brings a positive diagonal near 1.
int la_half_binary_exponent(double x);
// x 2^k in two exact halves (so k may reach past a single factor's range), and for any k: exact
// unless the result is subnormal or beyond the floats (0 times any 2^k is 0).
double la_times_power_of_two(double x, int k);
// The e with 2^(e-1) <= m < 2^e for m the largest magnitude among the numbers of x (a number, or
// Lists and Tuples of them at any depth; Ints and Fractions by their floats): x 2^-e has its largest
// entry in [1/2, 1). 0 when there is no finite number other than 0.
int la_largest_exponent(const py::Value& x);
// The largest magnitude among the finite numbers of x (as la_largest_exponent reads them), as a
// float; 0.0 when there is none.
double la_largest_magnitude(const py::Value& x);
// The e by which x is divided (as x 2^-e) to bring the largest magnitude among its numbers (a
// number, or Lists and Tuples of them at any depth; Ints and Fractions by their floats) into
// [1/2, 1); 0 when that magnitude already lies within [2^-200, 2^200], where no product of a few
// entries leaves the float range, so that inputs of ordinary size run unchanged bit for bit; 0 too
// when there is no finite number other than 0.
int la_balancing_exponent(const py::Value& x);
// x with every number multiplied by 2^k, in the same shape (new Lists; Tuples become Lists): Floats
// by la_times_power_of_two, Ints and Fractions exactly (as Fractions); anything else unchanged.
// For k = 0, x itself.
py::PyResult la_scaled_by_power_of_two(const py::Value& x, int k);

}  // namespace qv::la
