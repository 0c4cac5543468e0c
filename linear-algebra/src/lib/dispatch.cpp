// The dispatch table and la_dispatch.
#include "lib/dispatch.hpp"

#include <cmath>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "exact/answer_range.hpp"
#include "lib/below_normal.hpp"
#include "procedures/common/check.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/arithmetic/determinants.hpp"
#include "procedures/eigen/eigenvalues.hpp"
#include "procedures/numerical/interpolation.hpp"
#include "procedures/systems/least_squares.hpp"
#include "procedures/systems/linear_systems.hpp"
#include "procedures/systems/linear_transformations.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "exact/request_memo.hpp"
#include "procedures/numerical/root_finding.hpp"
#include "procedures/numerical/poisson.hpp"
#include "procedures/numerical/quadrature.hpp"
#include "procedures/systems/sparse_matrices.hpp"
#include "procedures/numerical/splines.hpp"
#include "procedures/systems/vector_spaces.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/json_bridge.hpp"
#include "py/typed_input.hpp"

namespace qv::la {

namespace {

// The input lists, named by their symbols in order; each is the declaration of every row using it.
constexpr std::string_view kA[] = {"A"};
// run_row fills its list of values in this order, so A reaches the compute at index 0 and B at 1;
// swapping the names here would hand matrix_subtraction its operands reversed. The rows keep only
// spans of these arrays, which stay valid because the arrays have static storage.
constexpr std::string_view kAB[] = {"A", "B"};
// low_rank_approximation also names "A" as its scales_with, so the symbol there and the one here
// must stay the same: the second look finds the matrix in the input map by that name and leaves k
// unscaled.
constexpr std::string_view kAk[] = {"A", "k"};
constexpr std::string_view kAij[] = {"A", "i", "j"};
// The scalar comes first here, at index 0, and the matrix at index 1, the reverse of kAk, so the
// two lists cannot stand in for each other although they hold the same symbols.
constexpr std::string_view kkA[] = {"k", "A"};
// The second symbol is a lower-case b, unlike the B of kAB. Changing this list touches direct
// solvers, iterative solvers and the least squares solution at once, since they share it.
constexpr std::string_view kAb[] = {"A", "b"};
constexpr std::string_view kxy[] = {"x", "y"};
constexpr std::string_view kxyAt[] = {"x", "y", "at"};
// The evaluation point sits at index 4, after the two end slopes, where kxyAt has it at index 2; a
// compute written for one list would read a slope as the point under the other.
constexpr std::string_view kxySlopesAt[] = {"x", "y", "slope_start", "slope_end", "at"};
constexpr std::string_view kxyDegree[] = {"x", "y", "degree"};
constexpr std::string_view kVectors[] = {"vectors"};
constexpr std::string_view kBasisV[] = {"basis", "v"};
// The first three symbols are those of kCsrX, so a compute finds the sparse matrix at indices 0 to
// 2 under either list; only index 3 differs, the column count here and the vector x there.
constexpr std::string_view kCsrNcols[] = {"data", "indices", "indptr", "ncols"};
constexpr std::string_view kCsrX[] = {"data", "indices", "indptr", "x"};
// The three diagonals run from below to above and the right-hand side d comes last, so sub is
// value 0 and sup is value 2; exchanging them would solve with the transposed matrix.
constexpr std::string_view kTridiagonal[] = {"sub", "diag", "sup", "d"};
constexpr std::string_view kAx[] = {"A", "x"};
constexpr std::string_view kkv[] = {"k", "v"};
constexpr std::string_view kpr[] = {"p", "r"};
constexpr std::string_view kuv[] = {"u", "v"};
constexpr std::string_view kuvw[] = {"u", "v", "w"};
constexpr std::string_view kv[] = {"v"};
constexpr std::string_view kvangle[] = {"v", "angle"};
constexpr std::string_view kCoefficientsX[] = {"coefficients", "x"};
// One starting point, where kCoefficientsX0X1 has two. Both rows can still share
// la_secant_root_check because a check is handed the whole input map, not a list of values by
// position.
constexpr std::string_view kCoefficientsX0[] = {"coefficients", "x0"};
constexpr std::string_view kCoefficientsX0X1[] = {"coefficients", "x0", "x1"};
// These are the lower-case a and b, not the matrices A and B of kAB. kPolynomialInterval starts
// with the same three symbols and adds n at index 3.
constexpr std::string_view kCoefficientsAB[] = {"coefficients", "a", "b"};
constexpr std::string_view kPolynomialInterval[] = {"coefficients", "a", "b", "n"};
constexpr std::string_view kn[] = {"n"};
constexpr std::string_view kyh[] = {"y", "h"};
constexpr std::string_view kfL[] = {"f", "L"};
constexpr std::string_view kfh[] = {"f", "h"};

// The three determinant computes share one check: each claim is verified against exact elimination.
// Every square-system solver's "solution" is judged by one residual check, whatever method found it;
// both Cramer computes share theirs. Newton's and the secant iteration share the root test.
constexpr DispatchRow kDispatchTable[] = {
    {"adjugate", kA, la_adjugate_compute, la_adjugate_check},
    {"angle_between_vectors", kuv, la_angle_between_vectors_compute, la_angle_between_vectors_check},
    {"bisection_root", kCoefficientsAB, la_bisection_root_compute, la_bisection_root_check},
    {"change_of_basis", kBasisV, la_change_of_basis_compute, la_change_of_basis_check},
    {"characteristic_polynomial", kA, la_characteristic_polynomial_compute, la_characteristic_polynomial_check},
    {"cholesky", kA, la_cholesky_compute, la_cholesky_check},
    {"clamped_cubic_spline", kxySlopesAt, la_clamped_cubic_spline_compute, la_clamped_cubic_spline_check},
    {"column_space", kA, la_column_space_compute, la_column_space_check},
    {"condition_number", kA, la_condition_number_compute, la_condition_number_check},
    {"conjugate_gradient", kAb, la_conjugate_gradient_compute, la_solve_linear_system_check},
    {"cross_product", kuv, la_cross_product_compute, la_cross_product_check},
    {"csc_format", kA, la_csc_format_compute, la_csc_format_check},
    {"csr_format", kA, la_csr_format_compute, la_csr_format_check},
    {"csr_to_dense", kCsrNcols, la_csr_to_dense_compute, la_csr_to_dense_check},
    {"determinant", kA, la_determinant_compute, la_determinant_check},
    {"determinant_2x2", kA, la_determinant_2x2_compute, la_determinant_check},
    {"determinant_3x3", kA, la_determinant_3x3_compute, la_determinant_check},
    {"distance_between_points", kpr, la_distance_between_points_compute, la_distance_between_points_check},
    {"dot_product", kuv, la_dot_product_compute, la_dot_product_check},
    {"eigenvalues_2x2", kA, la_eigenvalues_2x2_compute, la_eigenvalues_2x2_check, nullptr, "A"},
    {"gauss_legendre_integral", kPolynomialInterval, la_gauss_legendre_integral_compute,
     la_gauss_legendre_integral_check},
    {"gauss_legendre_rule", kn, la_gauss_legendre_rule_compute, la_gauss_legendre_rule_check},
    {"gauss_seidel", kAb, la_gauss_seidel_compute, la_solve_linear_system_check},
    {"general_eigenvalues", kA, la_general_eigenvalues_compute, la_general_eigenvalues_check, nullptr, "A"},
    {"gram_schmidt", kVectors, la_gram_schmidt_compute, la_gram_schmidt_check},
    {"interpolating_polynomial", kxy, la_interpolating_polynomial_compute, la_interpolating_polynomial_check},
    {"inverse_iteration", kA, la_inverse_iteration_compute, la_inverse_iteration_check, nullptr, "A"},
    {"jacobi_iteration", kAb, la_jacobi_iteration_compute, la_solve_linear_system_check},
    {"kronecker_product", kAB, la_kronecker_product_compute, la_kronecker_product_check},
    {"lagrange_interpolation", kxyAt, la_lagrange_interpolation_compute, la_lagrange_interpolation_check},
    {"least_squares_line", kxy, la_least_squares_line_compute, la_least_squares_line_check},
    {"least_squares_polynomial", kxyDegree, la_least_squares_polynomial_compute,
     la_least_squares_polynomial_check},
    {"least_squares_solution", kAb, la_least_squares_solution_compute,
     la_least_squares_solution_check},
    {"linear_independence", kVectors, la_linear_independence_compute,
     la_linear_independence_check},
    {"linear_interpolation", kxyAt, la_linear_interpolation_compute, la_linear_interpolation_check},
    {"linear_system_classification", kAb, la_linear_system_classification_compute,
     la_linear_system_classification_check},
    {"low_rank_approximation", kAk, la_low_rank_approximation_compute, la_low_rank_approximation_check,
     la_low_rank_approximation_exact_route, "A"},
    {"lu_decomposition", kA, la_lu_decomposition_compute, la_lu_decomposition_check},
    {"matrix_addition", kAB, la_matrix_addition_compute, la_matrix_addition_check},
    {"matrix_exponential", kA, la_matrix_exponential_compute, la_matrix_exponential_check},
    {"matrix_inverse", kA, la_matrix_inverse_compute, la_matrix_inverse_check},
    {"matrix_multiplication", kAB, la_matrix_multiplication_compute, la_matrix_multiplication_check},
    {"matrix_norms", kA, la_matrix_norms_compute, la_matrix_norms_check, nullptr, "A"},
    {"matrix_power", kAk, la_matrix_power_compute, la_matrix_power_check},
    {"matrix_rank", kA, la_matrix_rank_compute, la_matrix_rank_check},
    {"matrix_square_root", kA, la_matrix_square_root_compute, la_matrix_square_root_check},
    {"matrix_subtraction", kAB, la_matrix_subtraction_compute, la_matrix_subtraction_check},
    {"matrix_trace", kA, la_matrix_trace_compute, la_matrix_trace_check},
    {"matrix_transpose", kA, la_matrix_transpose_compute, la_matrix_transpose_check},
    {"matrix_vector_product", kAx, la_matrix_vector_product_compute, la_matrix_vector_product_check},
    {"midpoint_rule", kPolynomialInterval, la_midpoint_rule_compute, la_midpoint_rule_check},
    {"minor_cofactor", kAij, la_minor_cofactor_compute, la_minor_cofactor_check},
    {"natural_cubic_spline", kxyAt, la_natural_cubic_spline_compute, la_natural_cubic_spline_check},
    {"newton_divided_differences", kxy, la_newton_divided_differences_compute,
     la_newton_divided_differences_check},
    {"newton_root", kCoefficientsX0, la_newton_root_compute, la_secant_root_check},
    {"null_space", kA, la_null_space_compute, la_null_space_check},
    {"numerical_derivative", kyh, la_numerical_derivative_compute, la_numerical_derivative_check},
    {"outer_product", kuv, la_outer_product_compute, la_outer_product_check},
    {"parallelogram_area", kuv, la_parallelogram_area_compute, la_parallelogram_area_check},
    {"poisson_1d", kfL, la_poisson_1d_compute, la_poisson_1d_check},
    {"poisson_2d", kfh, la_poisson_2d_compute, la_poisson_2d_check},
    {"polar_decomposition", kA, la_polar_decomposition_compute, la_polar_decomposition_check,
     la_polar_decomposition_exact_route, "A"},
    {"polynomial_evaluation", kCoefficientsX, la_polynomial_evaluation_compute,
     la_polynomial_evaluation_check},
    {"positive_definiteness", kA, la_positive_definiteness_compute, la_positive_definiteness_check},
    {"power_iteration", kA, la_power_iteration_compute, la_power_iteration_check, nullptr, "A"},
    {"projection_matrix", kA, la_projection_matrix_compute, la_projection_matrix_check},
    {"pseudoinverse", kA, la_pseudoinverse_compute, la_pseudoinverse_check},
    {"qr_decomposition", kA, la_qr_decomposition_compute, la_qr_decomposition_check},
    {"rotate_vector_2d", kvangle, la_rotate_vector_2d_compute, la_rotate_vector_2d_check},
    {"rref", kA, la_rref_compute, la_rref_check},
    {"scalar_matrix_multiplication", kkA, la_scalar_matrix_multiplication_compute,
     la_scalar_matrix_multiplication_check},
    {"scalar_vector_multiplication", kkv, la_scalar_vector_multiplication_compute,
     la_scalar_vector_multiplication_check},
    {"secant_root", kCoefficientsX0X1, la_secant_root_compute, la_secant_root_check},
    {"simpson_rule", kxy, la_simpson_rule_compute, la_simpson_rule_check},
    {"singular_values", kA, la_singular_values_compute, la_singular_values_check, nullptr, "A"},
    {"solve_2x2_system", kAb, la_solve_2x2_system_compute, la_solve_2x2_system_check},
    {"solve_3x3_system", kAb, la_solve_3x3_system_compute, la_solve_2x2_system_check},
    {"solve_linear_system", kAb, la_solve_linear_system_compute, la_solve_linear_system_check},
    {"sparse_matvec", kCsrX, la_sparse_matvec_compute, la_sparse_matvec_check},
    {"symmetric_eigenvalues", kA, la_symmetric_eigenvalues_compute, la_symmetric_eigenvalues_check, nullptr,
     "A"},
    {"symmetric_eigenvectors", kA, la_symmetric_eigenvectors_compute, la_symmetric_eigenvectors_check, nullptr,
     "A"},
    {"trapezoid_rule", kxy, la_trapezoid_rule_compute, la_trapezoid_rule_check},
    {"tridiagonal_solve", kTridiagonal, la_tridiagonal_solve_compute, la_tridiagonal_solve_check},
    {"triple_scalar_product", kuvw, la_triple_scalar_product_compute, la_triple_scalar_product_check},
    {"unit_vector", kv, la_unit_vector_compute, la_unit_vector_check},
    {"vector_addition", kuv, la_vector_addition_compute, la_vector_addition_check},
    {"vector_norm", kv, la_vector_norm_compute, la_vector_norm_check},
    {"vector_projection", kuv, la_vector_projection_compute, la_vector_projection_check},
    {"vector_subtraction", kuv, la_vector_subtraction_compute, la_vector_subtraction_check},
};

// For a finite x the difference is exactly 0, even at 1e308. For an infinity, inf - inf is NaN,
// and for a NaN it stays NaN; NaN compares unequal to 0, so both give false. This relies on IEEE
// arithmetic: a build that lets the compiler assume finite math could fold x - x to 0 and make the
// test always true.
bool is_finite(double x) { return x - x == 0.0; }

// Whether every number of the input is finite (an edge without a weight has none to test).
bool input_is_finite(const py::TypedInput& input) {
  // Stops at the first infinity or NaN; an empty vector has none and so counts as finite, as does
  // a matrix without rows below.
  const auto all_finite = [](const py::InputVector& v) {
    for (double x : v)
      if (!is_finite(x)) return false;
    return true;
  };
  if (const auto* x = std::get_if<double>(&input)) return is_finite(*x);
  if (const auto* v = std::get_if<py::InputVector>(&input)) return all_finite(*v);
  if (const auto* m = std::get_if<py::InputMatrix>(&input)) {
    for (const py::InputVector& row : *m)
      if (!all_finite(row)) return false;
    return true;
  }
  // A list whose weights all pass does not return here but goes on to the final return.
  if (const auto* edges = std::get_if<py::InputEdges>(&input)) {
    for (const py::InputEdge& edge : *edges)
      if (edge.weight && !is_finite(*edge.weight)) return false;
  }
  // Also the answer for a kind of input that none of the branches above names: its contents are
  // not looked at, and it does not turn off the range step in run_row.
  return true;
}

}  // namespace

// The span views the constant table itself, with nothing copied, so it and pointers to its rows
// stay valid for the whole run of the program.
std::span<const DispatchRow> la_dispatch_table() { return kDispatchTable; }

namespace {

// One complete attempt at a row: inputs to values, compute, range step, check, exact route.
// la_dispatch calls it for the request's own inputs and, through resolve, for the scaled ones. It
// never starts the second look itself, which keeps that look from nesting. The row must not be
// null.
pack::NativeResult run_row(const DispatchRow* row, const pack::InputMap& inputs) {
  std::vector<py::Value> values;
  values.reserve(row->inputs.size());
  // Covers the declared inputs only; an extra entry in the map does not affect it.
  bool finite = true;
  for (std::string_view symbol : row->inputs) {
    auto found = inputs.find(symbol);
    // Returning from inside the loop means that no compute has run yet, even if earlier symbols
    // were already converted.
    if (found == inputs.end()) return pack::NotHandled{};
    // Once one input has failed, the && skips the scan of those after it, but the loop still
    // converts them, since the compute needs every value.
    finite = finite && input_is_finite(found->second);
    values.push_back(py::py_from_input(found->second));
  }
  // The check asks again some of the root counts the compute made (the same polynomial and circle),
  // and some of its exact spectra: one memo for both, dropped with the request.
  RequestMemo memo;
  // The guard has to be a named local: a temporary would end at the semicolon, before the compute
  // runs. Declared after the memo it was built from, it is destroyed before it. Both last through
  // the check and the exact route, and each call of run_row has its own pair, so a scaled problem
  // starts with an empty memo.
  const RequestMemo::InUse memo_in_use(memo);
  // A compute that raised does not end the attempt here: its result goes on to the range step and
  // the check like any other.
  py::PyResult computed = row->compute(values);
  // The compute's own Values go before the check makes its own afresh, so that a large input is
  // held once at a time and the check reuses its memory.
  values = {};
  // From finite inputs an overflow (raised, or an infinite float answered) means an answer or a
  // step beyond the float range: a refusal that says so, not a null shown or a defect reported.
  if (finite) computed = la_answer_in_range(std::move(computed));
  // The check works from the input map, since the list of values has been emptied by now. It
  // consumes the computed result, so nothing after this line may read it.
  pack::NativeResult answer = row->check(std::move(computed), inputs);
  // The route is asked after the check because it takes the check's answer as an argument, and it
  // is asked whatever that answer was. An empty optional leaves the check's answer standing.
  if (row->exact_route != nullptr)
    if (auto exact = row->exact_route(answer, inputs)) return std::move(*exact);
  return answer;
}

}  // namespace

// Finds the row, makes one attempt, and only for a withheld answer of a row that names scales_with
// makes a second look on scaled inputs.
pack::NativeResult la_dispatch(std::string_view key, const pack::InputMap& inputs) {
  const DispatchRow* row = nullptr;
  // A linear scan that takes the first match, so the search does not depend on the key order, but
  // a second row with the same key would never be reached.
  for (const DispatchRow& candidate : kDispatchTable) {
    if (candidate.key == key) {
      row = &candidate;
      break;
    }
  }
  // The same result as for a missing declared input, so a caller cannot tell an unknown key from
  // an incomplete map by it.
  if (row == nullptr) return pack::NotHandled{};
  pack::NativeResult answer = run_row(row, inputs);
  // Both conditions are needed: scaling the matrix says nothing about a row that declares no such
  // input, and an answer that passed its check is returned without the cost of further solves.
  if (!row->scales_with.empty() && la_check_withheld(answer)) {
    // Calls run_row rather than la_dispatch, so a scaled problem that is itself withheld comes
    // back as withheld instead of being scaled again. The captured pointer refers to the static
    // table.
    const auto resolve = [row](const pack::InputMap& scaled) { return run_row(row, scaled); };
    // Solves at most two more problems. With a largest entry of 2^-1060, t is 1059 and the scaled
    // matrices have largest entries 0.5 and 1. An eigenvalue answered there as 0.5 and then 1
    // doubles with the matrix, so its power is 1, and scaled back it is 0.5 times 2^-1059, or
    // 2^-1060. A matrix whose largest entry is already 0.5 or more gives t = 0 and nothing is
    // solved again.
    if (auto confirmed = la_confirmed_below_normal(row->scales_with, inputs, answer, resolve))
      return std::move(*confirmed);
  }
  // Reached with an answer that was not withheld, or with the first withheld answer unchanged when
  // the second look confirmed nothing.
  return answer;
}

}  // namespace qv::la
