// The least-squares capabilities: the least-squares solution of a tall system, the polynomial and
// line fits, the orthogonal projection matrix onto a column space and the full-rank pseudoinverse.
// Every compute decides and solves in exact Fractions and rounds its answers to Floats once, at the
// end; every check measures the answer in floating point on the inputs as typed and, where those
// measures cannot confirm it, against the exact answer of the entries as read (exact_judge.hpp).
#pragma once

#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// The exact solution of A^T A x = A^T b for a List of m rows of Fractions and m Fractions. Singular
// normal equations (dependent columns) give the Value error kDependentColumns; other errors pass.
py::PyResult la_solve_normal_equations(const py::Value& A, const py::Value& b);

// inputs: A (at most 10 x 10, no fewer rows than columns), b (one entry per row of A).
// {"solution": x, "residual_norm": |A x - b|}.
py::PyResult la_least_squares_solution_compute(std::span<const py::Value> inputs);
// Measured by how far x is from the normal equations (|A^T (b - A x)| relative to the data), the
// same again with every column of A brought near 1 by a power of two, and by the claimed residual
// length against the recomputed one.
pack::NativeResult la_least_squares_solution_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: x, y (2 to 200 values each), degree (a whole number from 0 to 8).
// {"coefficients": [c0, ..., cd]}, lowest power first.
py::PyResult la_least_squares_polynomial_compute(std::span<const py::Value> inputs);
pack::NativeResult la_least_squares_polynomial_check(py::PyResult computed, const pack::InputMap& inputs);
// |V^T (y - V c)| / max(1e-300, |V|_F (|y| + |V|_F |c|)) over the Vandermonde matrix V of x.
py::PyResult la_check_polynomial_fit(const py::Value& inputs, const py::Value& outputs);

// inputs: x, y (2 to 1000 values each). {"slope": b, "intercept": a, "r_squared": R^2}.
py::PyResult la_least_squares_line_compute(std::span<const py::Value> inputs);
pack::NativeResult la_least_squares_line_check(py::PyResult computed, const pack::InputMap& inputs);
// The two normal equations of the line (sum r_i = 0, sum x_i r_i = 0, scaled by the data) and the
// claimed R^2 against 1 - sum r_i^2 / Syy.
py::PyResult la_check_line_fit(const py::Value& inputs, const py::Value& outputs);

// inputs: A with independent columns, at most 10 x 10. {"projection": A (A^T A)^-1 A^T}.
py::PyResult la_projection_matrix_compute(std::span<const py::Value> inputs);
pack::NativeResult la_projection_matrix_check(py::PyResult computed, const pack::InputMap& inputs);
// Symmetric, idempotent, fixing the columns of A, trace equal to the number of columns.
py::PyResult la_check_projection_properties(const py::Value& inputs, const py::Value& outputs);

// inputs: A of full rank, at most 10 x 10. {"pseudoinverse": (A^T A)^-1 A^T or A^T (A A^T)^-1}.
py::PyResult la_pseudoinverse_compute(std::span<const py::Value> inputs);
pack::NativeResult la_pseudoinverse_check(py::PyResult computed, const pack::InputMap& inputs);
// The four Penrose conditions, each a Frobenius norm relative to the sizes of A and X.
py::PyResult la_check_penrose_conditions(const py::Value& inputs, const py::Value& outputs);

}  // namespace qv::la
