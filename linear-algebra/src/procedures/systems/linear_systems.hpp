// The linear-system capabilities: square systems by exact elimination, 2 x 2 and 3 x 3 systems by
// Cramer's rule, the reduced row echelon form, the classification by ranks and tridiagonal systems
// (linear_systems.cpp); the Jacobi, Gauss-Seidel and conjugate-gradient iterations with the exact
// tests that guarantee their convergence (iterative_solvers.cpp). Each compute takes its inputs in
// the pack's order and answers a dict of its outputs, or the Value error of the refused condition.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kCramerSingular =
    "the determinant of the coefficient matrix is 0: the system has no unique solution";
inline constexpr std::string_view kThomasZeroPivot =
    "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)";
inline constexpr std::string_view kJacobiNotDominant =
    "A must be strictly diagonally dominant by rows (then the Jacobi iteration converges)";
inline constexpr std::string_view kGaussSeidelNotConvergent =
    "A must be strictly diagonally dominant or symmetric positive definite (then Gauss-Seidel converges)";
inline constexpr std::string_view kNotConverged = "the iteration did not converge";
inline constexpr std::string_view kNotPositiveDefinite = "A must be symmetric positive definite";
inline constexpr std::string_view kGradientsNotConverged = "conjugate gradients did not converge";

// A, b -> {"solution": x}, A square of at most MAX_DIM rows and nonsingular, solved exactly.
py::PyResult la_solve_linear_system_compute(std::span<const py::Value> inputs);
// The check of every "solution" of a square system: the direct solver and the three iterations.
pack::NativeResult la_solve_linear_system_check(py::PyResult computed, const pack::InputMap& inputs);

// |A x - b| / max(1e-300, |A|_F |x| + |b|) in floating point on inputs["A"], inputs["b"] and the
// claimed x = outputs[key]; FAIL_RESIDUAL when x has not one entry per column of A.
py::PyResult la_check_solution_residual(const py::Value& inputs, const py::Value& outputs, const py::Value& key);

// The componentwise backward error of x for A x = b, max_i |b - A x|_i / (|A| |x| + |b|)_i: the
// smallest relative change of the entries of A and b of which x is the exact solution. Each row is
// measured in its own scale, so the value is the same for A x = b and D1 A D2 y = D1 b with D1, D2
// diagonal powers of two and x = D2 y, at any size; NaN when an entry is not finite.
py::PyResultOf<double> la_componentwise_backward_error(std::span<const std::vector<double>> A,
                                                       std::span<const double> x, std::span<const double> b);
// The same of Values (rows of numbers, numbers), as a Float; FAIL_RESIDUAL when the shapes do not
// agree (ragged A, x not one entry per column, b not one per row).
py::PyResult la_measure_componentwise_backward_error(const py::Value& A, const py::Value& x, const py::Value& b);

// A, b and the order n (an Int) -> {"solution": x, "det": det A} by Cramer's rule, every x_j the
// float of the exact quotient det(A_j) / det(A).
py::PyResult la_solve_cramer(const py::Value& A, const py::Value& b, const py::Value& n);
py::PyResult la_solve_2x2_system_compute(std::span<const py::Value> inputs);
py::PyResult la_solve_3x3_system_compute(std::span<const py::Value> inputs);
// The check of both Cramer computes: the solution's residual and the determinant against elimination.
pack::NativeResult la_solve_2x2_system_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"rref": R, "pivot_columns": 1-based, "rank"}, any shape up to MAX_DIM x MAX_DIM.
py::PyResult la_rref_compute(std::span<const py::Value> inputs);
// The dispatcher's verification of rref: the form computed a second time and compared key by key.
pack::NativeResult la_rref_check(py::PyResult computed, const pack::InputMap& inputs);

// A, b -> {"solutions": "none" | "unique" | "infinitely many", "rank_A", "rank_augmented"}.
py::PyResult la_linear_system_classification_compute(std::span<const py::Value> inputs);
pack::NativeResult la_linear_system_classification_check(py::PyResult computed, const pack::InputMap& inputs);

// sub, diag, sup, d -> {"solution": x} by the Thomas algorithm in exact arithmetic, 2 <= n <= 200.
py::PyResult la_tridiagonal_solve_compute(std::span<const py::Value> inputs);
pack::NativeResult la_tridiagonal_solve_check(py::PyResult computed, const pack::InputMap& inputs);

// Whether every row of the square matrix A, taken exactly, has |a_ii| strictly above the sum of
// its other magnitudes. A is only read.
py::PyResult la_is_diagonally_dominant(const py::Value& A);
// Whether A, taken exactly, is symmetric with every leading principal minor positive.
py::PyResult la_is_positive_definite(const py::Value& A);

// The fixed-point driver: x = sweep(x) from x0 until the change is at rounding level (or stops
// shrinking there), at most 50,000 sweeps; then the Value error kNotConverged.
py::PyResult la_iterate_linear_sweeps(const py::Value& sweep, const py::Value& x0);

// A, b -> {"solution": x} by the three iterations, in floating point from x = 0.
py::PyResult la_jacobi_iteration_compute(std::span<const py::Value> inputs);
py::PyResult la_gauss_seidel_compute(std::span<const py::Value> inputs);
py::PyResult la_conjugate_gradient_compute(std::span<const py::Value> inputs);

}  // namespace qv::la
