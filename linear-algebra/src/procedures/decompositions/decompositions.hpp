// The capabilities of decompositions, matrix functions and matrix norms, each a compute with the
// shape ComputeFn and a check with the shape CheckFn (capability.hpp): LU, Cholesky and QR
// (decompositions.cpp); singular values, polar decomposition and low-rank approximation
// (singular_value_decompositions.cpp); matrix norms and condition number (matrix_norms.cpp);
// the matrix square root and exponential (matrix_functions.cpp); the verifications of the checks
// (decomposition_checks.cpp, singular_value_checks.cpp). Conditions (singularity, rank, symmetry,
// definiteness) are decided exactly on the entries' decimal values. The factors and functions are
// computed in floating point, every sum one correctly rounded fsum, except where the floats cannot
// determine them: Cholesky's L and QR's Q and R of a matrix whose condition, estimated from the
// factor, passes 1e6 (or whose recursion meets a pivot <= 0) are formed exactly from the entries as
// read (exact_factor_route.cpp), and so is the polar factor U where sigma_(n-1) + sigma_n lies below
// 1e-6 sigma_1; the low-rank approximation and the polar factors of a matrix the Jacobi sweeps
// refuse or answer wrong come from exact singular values and vectors (singular_value_exact_route.cpp).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pack/native.hpp"
#include "exact/float_range.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kLuSingular = "A is singular: this capability factors nonsingular matrices";
// A nonsingular A whose elimination in floating point meets a zero pivot although every exact
// pivot is a normal float (the pivot cancelled to 0 in rounding).
inline constexpr std::string_view kLuSingularInFloats =
    "A is singular to working precision: its LU factors cannot be computed in floating point";
inline constexpr std::string_view kCholeskyNotDefinite =
    "A is not positive definite (a leading principal minor is not positive)";
inline constexpr std::string_view kQrWide = "A needs at least as many rows as columns";
inline constexpr std::string_view kQrDependent = "the columns of A are linearly dependent";
inline constexpr std::string_view kConditionSingular = "the matrix is singular: its condition number is infinite";
inline constexpr std::string_view kPolarSingular = "A is singular: its polar factor is not unique";
// A nonsingular A whose factor P, found exactly and rounded to floats, fails the Cholesky test of
// positive definiteness: sigma_n lies below the rounding of sigma_1, and the floats nearest P do
// not hold it.
inline constexpr std::string_view kPolarSingularInFloats =
    "A is singular to working precision: its factor P, rounded to floating point, is not positive definite";
inline constexpr std::string_view kLowRankOrder = "k must be a whole number from 1 to ";
inline constexpr std::string_view kLowRankTie = "sigma_k = sigma_(k+1): the best rank-k approximation is not unique";
inline constexpr std::string_view kSquareRootNotDefinite =
    "A must be positive definite (a leading principal minor is not positive)";
// A positive definite A (as read) whose smallest eigenvalue the rotations in floating point find
// below 0: it lies below their rounding of the largest, and no square root of a float is taken.
inline constexpr std::string_view kSquareRootSingularInFloats =
    "A is singular to working precision: an eigenvalue found for it in floating point is below 0, so its square "
    "root cannot be computed there";
inline constexpr std::string_view kExponentialNorm =
    "this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)";

// A -> {"P", "L", "U"} with A = P L U, partial pivoting (the first row of largest magnitude).
py::PyResult la_lu_decomposition_compute(std::span<const py::Value> inputs);
pack::NativeResult la_lu_decomposition_check(py::PyResult computed, const pack::InputMap& inputs);

// A (symmetric positive definite) -> {"L"} with A = L L^T, by the Cholesky-Banachiewicz recursion.
py::PyResult la_cholesky_compute(std::span<const py::Value> inputs);
pack::NativeResult la_cholesky_check(py::PyResult computed, const pack::InputMap& inputs);

// A (rows >= columns, independent columns) -> {"Q", "R"}, reduced, diag(R) > 0.
py::PyResult la_qr_decomposition_compute(std::span<const py::Value> inputs);
pack::NativeResult la_qr_decomposition_check(py::PyResult computed, const pack::InputMap& inputs);

// A of any shape -> {"singular_values"}: min(m, n) Floats, largest first.
py::PyResult la_singular_values_compute(std::span<const py::Value> inputs);
pack::NativeResult la_singular_values_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"frobenius", "norm1", "norm_inf", "norm2"}: three exact sums and the largest singular value.
py::PyResult la_matrix_norms_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_norms_check(py::PyResult computed, const pack::InputMap& inputs);

// A (nonsingular square) -> {"cond2", "cond1"}: sigma_max / sigma_min and |A|_1 |A^-1|_1 (exact).
py::PyResult la_condition_number_compute(std::span<const py::Value> inputs);
pack::NativeResult la_condition_number_check(py::PyResult computed, const pack::InputMap& inputs);

// A (nonsingular square) -> {"U", "P"} with A = U P, from A = W S V^T: U = W V^T, P = V S V^T.
py::PyResult la_polar_decomposition_compute(std::span<const py::Value> inputs);
pack::NativeResult la_polar_decomposition_check(py::PyResult computed, const pack::InputMap& inputs);
// {"U", "P"} from the exact orthogonal factor of A, rounded; its refusal (a Value error) where the
// rounded P is not positive definite or A lies beyond its reach; nothing where the factor is not found.
py::PyResultOf<std::optional<py::Value>> la_polar_exact_factors(const py::Value& A);
// The polar factor U of A is formed on the exact route where sigma_(n-1) + sigma_n, which bounds how
// far U moves for a change of A, lies below kPolarExactGap sigma_1, so that the plain sweeps'
// rounding of sigma_1's size may move U beyond 1e-10, and its entries far below 1 by far more of
// themselves (never for a 1 x 1 or 2 x 2, whose U moves by at most the rounding over sigma_1). The
// compute decides it on its own sweeps of A; the check decides on the claimed P, with a margin
// (la_check_polar_factors).
inline constexpr double kPolarExactGap = 1e-6;
// Where the sweeps' answer is withheld by its check or refused by the sweeps (values lost to scale,
// no convergence): the answer of the exact route (exact singular values and vectors), checked, or
// its refusal; nothing otherwise. The dispatcher asks it after the check.
std::optional<pack::NativeResult> la_polar_decomposition_exact_route(const pack::NativeResult& first,
                                                                     const pack::InputMap& inputs);

// A, k -> {"approximation", "error2", "errorF"}: the truncated SVD keeping k singular triplets.
py::PyResult la_low_rank_approximation_compute(std::span<const py::Value> inputs);
pack::NativeResult la_low_rank_approximation_check(py::PyResult computed, const pack::InputMap& inputs);
// Where the sweeps' answer is withheld by its check or refused by the sweeps (values lost to scale,
// no convergence): the answer of the exact route (exact singular values and vectors), checked, or
// its refusal; nothing otherwise. The dispatcher asks it after the check.
std::optional<pack::NativeResult> la_low_rank_approximation_exact_route(const pack::NativeResult& first,
                                                                        const pack::InputMap& inputs);
// The exact route's check: the same reversal, judged against the exact route's answer on the
// reversed matrix.
pack::NativeResult la_low_rank_approximation_exact_check(py::PyResult computed, const pack::InputMap& inputs);

// A (symmetric positive definite) -> {"sqrt"}: Q diag(sqrt(lambda)) Q^T, exactly symmetric.
py::PyResult la_matrix_square_root_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_square_root_check(py::PyResult computed, const pack::InputMap& inputs);

// A (square, |A|_1 <= 50) -> {"exponential"} by scaling and squaring.
py::PyResult la_matrix_exponential_compute(std::span<const py::Value> inputs);
pack::NativeResult la_matrix_exponential_check(py::PyResult computed, const pack::InputMap& inputs);

// The verifications the checks run inside la_run_check, each (inputs dict, compute's outputs dict)
// -> a Float residual, FAIL_RESIDUAL (1.0) for a result of the wrong structure; they live in
// decomposition_checks.cpp, but for the singular values' power sums (singular_value_checks.cpp).
py::PyResult la_check_lu_factors(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_cholesky_check_reference(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_check_qr_factors(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_check_singular_value_power_sums(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_check_polar_factors(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_check_low_rank_by_reversal(const py::Value& inputs, const py::Value& outputs);
// A low-rank answer (the compute's dict) with sigma_(k+1) .. sigma_r as the compute found them,
// each right relative to itself: the values the check bounds the exact tail length by.
struct LowRankAnswer {
  py::Value outputs;
  std::vector<ScaledDouble> tail;
};
py::PyResultOf<LowRankAnswer> la_low_rank_approximation_answer(std::span<const py::Value> inputs);
// The same with the reference answer on the reversed matrix computed by `reference` (the exact
// route's answers are judged against the exact route's).
using LowRankCompute = py::PyResultOf<LowRankAnswer> (*)(std::span<const py::Value>);
py::PyResult la_check_low_rank_against(const py::Value& inputs, const py::Value& outputs, LowRankCompute reference);
py::PyResult la_measure_square_root_residual(const py::Value& inputs, const py::Value& outputs);
py::PyResult la_measure_exponential_residual(const py::Value& inputs, const py::Value& outputs);

// The largest absolute column sum of a square matrix, each column summed from Fraction(0) (exact for
// exact entries).
py::PyResult la_compute_matrix_norm1(const py::Value& M);
// The matrix_norms residual: the largest of |claimed F^2 - recomputed F^2| / max(1, recomputed F^2)
// and the scalar residuals of norm1 and norm_inf against the recomputed ones and of norm2 against
// sigma_max, an independently computed largest singular value; for norms measured on the matrix
// scaled by 2^-scale, norm2's rounding below the normal floats is allowed for.
py::PyResult la_measure_matrix_norms_residual(const py::Value& claimed, const py::Value& recomputed,
                                              const py::Value& sigma_max, int scale = 0);

}  // namespace qv::la
