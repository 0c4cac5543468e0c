// The dispatch table and la_dispatch, with the second look at withheld answers below the normal
// floats (the same problem scaled up by a power of two).
#include "lib/dispatch.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "exact/answer_range.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/arithmetic/determinants.hpp"
#include "procedures/eigen/eigenvalues.hpp"
#include "procedures/numerical/interpolation.hpp"
#include "procedures/systems/least_squares.hpp"
#include "procedures/systems/linear_systems.hpp"
#include "procedures/systems/linear_transformations.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "exact/spectrum_memo.hpp"
#include "num/float_text.hpp"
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
constexpr std::string_view kAB[] = {"A", "B"};
constexpr std::string_view kAk[] = {"A", "k"};
constexpr std::string_view kAij[] = {"A", "i", "j"};
constexpr std::string_view kkA[] = {"k", "A"};
constexpr std::string_view kAb[] = {"A", "b"};
constexpr std::string_view kxy[] = {"x", "y"};
constexpr std::string_view kxyAt[] = {"x", "y", "at"};
constexpr std::string_view kxySlopesAt[] = {"x", "y", "slope_start", "slope_end", "at"};
constexpr std::string_view kxyDegree[] = {"x", "y", "degree"};
constexpr std::string_view kVectors[] = {"vectors"};
constexpr std::string_view kBasisV[] = {"basis", "v"};
constexpr std::string_view kCsrNcols[] = {"data", "indices", "indptr", "ncols"};
constexpr std::string_view kCsrX[] = {"data", "indices", "indptr", "x"};
constexpr std::string_view kTridiagonal[] = {"sub", "diag", "sup", "d"};
constexpr std::string_view kAx[] = {"A", "x"};
constexpr std::string_view kkv[] = {"k", "v"};
constexpr std::string_view kpr[] = {"p", "r"};
constexpr std::string_view kuv[] = {"u", "v"};
constexpr std::string_view kuvw[] = {"u", "v", "w"};
constexpr std::string_view kv[] = {"v"};
constexpr std::string_view kvangle[] = {"v", "angle"};
constexpr std::string_view kCoefficientsX[] = {"coefficients", "x"};
constexpr std::string_view kCoefficientsX0[] = {"coefficients", "x0"};
constexpr std::string_view kCoefficientsX0X1[] = {"coefficients", "x0", "x1"};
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
    {"eigenvalues_2x2", kA, la_eigenvalues_2x2_compute, la_eigenvalues_2x2_check},
    {"gauss_legendre_integral", kPolynomialInterval, la_gauss_legendre_integral_compute,
     la_gauss_legendre_integral_check},
    {"gauss_legendre_rule", kn, la_gauss_legendre_rule_compute, la_gauss_legendre_rule_check},
    {"gauss_seidel", kAb, la_gauss_seidel_compute, la_solve_linear_system_check},
    {"general_eigenvalues", kA, la_general_eigenvalues_compute, la_general_eigenvalues_check},
    {"gram_schmidt", kVectors, la_gram_schmidt_compute, la_gram_schmidt_check},
    {"interpolating_polynomial", kxy, la_interpolating_polynomial_compute, la_interpolating_polynomial_check},
    {"inverse_iteration", kA, la_inverse_iteration_compute, la_inverse_iteration_check},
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
     la_low_rank_approximation_exact_route},
    {"lu_decomposition", kA, la_lu_decomposition_compute, la_lu_decomposition_check},
    {"matrix_addition", kAB, la_matrix_addition_compute, la_matrix_addition_check},
    {"matrix_exponential", kA, la_matrix_exponential_compute, la_matrix_exponential_check},
    {"matrix_inverse", kA, la_matrix_inverse_compute, la_matrix_inverse_check},
    {"matrix_multiplication", kAB, la_matrix_multiplication_compute, la_matrix_multiplication_check},
    {"matrix_norms", kA, la_matrix_norms_compute, la_matrix_norms_check},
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
     la_polar_decomposition_exact_route},
    {"polynomial_evaluation", kCoefficientsX, la_polynomial_evaluation_compute,
     la_polynomial_evaluation_check},
    {"positive_definiteness", kA, la_positive_definiteness_compute, la_positive_definiteness_check},
    {"power_iteration", kA, la_power_iteration_compute, la_power_iteration_check},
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
    {"singular_values", kA, la_singular_values_compute, la_singular_values_check},
    {"solve_2x2_system", kAb, la_solve_2x2_system_compute, la_solve_2x2_system_check},
    {"solve_3x3_system", kAb, la_solve_3x3_system_compute, la_solve_2x2_system_check},
    {"solve_linear_system", kAb, la_solve_linear_system_compute, la_solve_linear_system_check},
    {"sparse_matvec", kCsrX, la_sparse_matvec_compute, la_sparse_matvec_check},
    {"symmetric_eigenvalues", kA, la_symmetric_eigenvalues_compute, la_symmetric_eigenvalues_check},
    {"symmetric_eigenvectors", kA, la_symmetric_eigenvectors_compute, la_symmetric_eigenvectors_check},
    {"trapezoid_rule", kxy, la_trapezoid_rule_compute, la_trapezoid_rule_check},
    {"tridiagonal_solve", kTridiagonal, la_tridiagonal_solve_compute, la_tridiagonal_solve_check},
    {"triple_scalar_product", kuvw, la_triple_scalar_product_compute, la_triple_scalar_product_check},
    {"unit_vector", kv, la_unit_vector_compute, la_unit_vector_check},
    {"vector_addition", kuv, la_vector_addition_compute, la_vector_addition_check},
    {"vector_norm", kv, la_vector_norm_compute, la_vector_norm_check},
    {"vector_projection", kuv, la_vector_projection_compute, la_vector_projection_check},
    {"vector_subtraction", kuv, la_vector_subtraction_compute, la_vector_subtraction_check},
};

bool is_finite(double x) { return x - x == 0.0; }

// ---- answers below the normal floats ------------------------------------------------------------
// The eigenvalue and singular value checks judge each value to 1e-9 of itself, which a subnormal
// float, holding its value only to 2^-1075, cannot meet for a value below about 2.5e-315: right or
// wrong, such an answer fails its check. These capabilities' answers scale with A (a norm or an
// eigenvalue by 2^t where A is scaled by 2^t, a factor such as an orthogonal U not at all), so the
// same problem scaled up by a power of two has its answers among the normal floats, where the checks
// judge them in full. It is scaled from A's entries as read: a typed 4e-320 is 4 10^-320, while its
// float holds 3.99999e-320, and an eigenvector of the floats' matrix can be 1e-4 off the one of the
// matrix typed. A withheld answer holding subnormals is shown where each of its numbers lies within
// one subnormal spacing (its own half spacing and as much again) of the confirmed answer of the
// scaled problem, scaled back by the power that number scales with; where one does not, that
// confirmed answer scaled back is shown in its place.

constexpr std::string_view kScaledWithA[] = {
    "eigenvalues_2x2",        "general_eigenvalues", "low_rank_approximation", "matrix_norms",
    "polar_decomposition",    "singular_values",     "symmetric_eigenvalues",  "symmetric_eigenvectors",
    "power_iteration",        "inverse_iteration",
};

constexpr double kSubnormalSpacing = 0x1p-1074;

bool confirmed_on_a_larger_scale(std::string_view key) {
  for (std::string_view k : kScaledWithA)
    if (k == key) return true;
  return false;
}

std::optional<double> number_of(const json::JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  const std::string_view text = v.number_text();
  double x = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return x;
}

// The power d (0, 1 or 2) with which a number scales, from its answers r1 and r2 for A 2^t and
// A 2^(t+1); nothing where neither tells one.
std::optional<int> scaling_power(double r1, double r2) {
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b); };
  for (int power : {1, 0, 2})
    if (near(la_times_power_of_two(r1, power), r2)) return power;
  return std::nullopt;
}

// The accessors assert the kind: a value's parts are asked of arrays and objects only.
bool holds_subnormal(const json::JsonValue& v) {
  if (const auto x = number_of(v)) return *x != 0.0 && std::fabs(*x) < float_range::kSmallestNormal;
  if (v.is_array())
    for (const json::JsonValue& item : v.items())
      if (holds_subnormal(item)) return true;
  if (v.is_object())
    for (const json::JsonMember& member : v.members())
      if (holds_subnormal(member.value)) return true;
  return false;
}

}  // namespace

// Whether the claim c is the reference r1 of the problem scaled by 2^t (r2 that of the problem
// scaled by 2^(t+1)) scaled back: r2 tells the power d (0, 1 or 2) with which the number scales,
// and c 2^(t d), exact, must lie within 1e-9 of r1 and one subnormal spacing scaled alike.
bool la_below_normal_claim_confirmed(double c, double r1, double r2, int t) {
  if (r1 == 0.0 && r2 == 0.0) return c == 0.0;
  const std::optional<int> d = scaling_power(r1, r2);
  if (!d) return false;
  const double scaled_claim = la_times_power_of_two(c, t * *d);
  const double spacing = la_times_power_of_two(kSubnormalSpacing, t * *d);
  if (!is_finite(scaled_claim) || !is_finite(spacing)) return false;
  return std::fabs(scaled_claim - r1) <= 1e-9 * std::fabs(r1) + spacing;
}

namespace {

// The largest magnitude among the numbers of v (0 where it holds none).
double largest_number(const json::JsonValue& v) {
  if (const auto x = number_of(v)) return std::fabs(*x);
  double m = 0.0;
  if (v.is_array())
    for (const json::JsonValue& item : v.items()) m = std::fmax(m, largest_number(item));
  if (v.is_object())
    for (const json::JsonMember& member : v.members()) m = std::fmax(m, largest_number(member.value));
  return m;
}

// The number to show for the claim c: c where it is confirmed, else r1 scaled back, rounded once,
// where that is a finite number and not a nonzero r1 rounded to 0. A number 1e-9 of `size` (the
// largest of its output's confirmed numbers) or less is a rounding residue of the scaled problems,
// whose entries are rounded (an eigenvector's entry 0 of A as read is 1e-17 there, and 2e-17 on the
// next scale): such a claim stands beside such references, and a claim that does not scale (an
// eigenvector's entry) stands where it lies within that of r1. Nothing where the scale tells no power.
std::optional<json::JsonValue> shown_number(const json::JsonValue& c, double x, double r1, double r2, int t,
                                            double size) {
  if (la_below_normal_claim_confirmed(x, r1, r2, t)) return c;
  const double residue = 1e-9 * size;
  const std::optional<int> d = scaling_power(r1, r2);
  if (!d) {
    if (std::fabs(x) <= residue && std::fabs(r1) <= residue && std::fabs(r2) <= residue) return c;
    return std::nullopt;
  }
  if (*d == 0 && std::fabs(x - r1) <= residue) return c;
  const double back = la_times_power_of_two(r1, -t * *d);
  if (!is_finite(back) || (back == 0.0 && r1 != 0.0)) return std::nullopt;
  return json::JsonValue::number(num::num_json_float_text(back));
}

// The claim c as shown, number by number, against the confirmed answers r1 and r2 of the scaled
// problems (`size` the largest number of r1's output); nothing where the shapes differ or a
// number's scale tells no power.
std::optional<json::JsonValue> shown_output(const json::JsonValue& c, const json::JsonValue& r1,
                                            const json::JsonValue& r2, int t, double size) {
  if (c.kind() != r1.kind() || c.kind() != r2.kind()) return std::nullopt;
  if (c.is_number()) {
    const auto x = number_of(c), y1 = number_of(r1), y2 = number_of(r2);
    if (!x || !y1 || !y2) return std::nullopt;
    return shown_number(c, *x, *y1, *y2, t, size);
  }
  if (c.is_array()) {
    const auto a = c.items(), b1 = r1.items(), b2 = r2.items();
    if (a.size() != b1.size() || a.size() != b2.size()) return std::nullopt;
    json::JsonValue shown = json::JsonValue::array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      auto item = shown_output(a[i], b1[i], b2[i], t, size);
      if (!item) return std::nullopt;
      shown.push(std::move(*item));
    }
    return shown;
  }
  if (c.is_object()) {
    const auto a = c.members(), b1 = r1.members(), b2 = r2.members();
    if (a.size() != b1.size() || a.size() != b2.size()) return std::nullopt;
    json::JsonValue shown = json::JsonValue::object();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].key != b1[i].key || a[i].key != b2[i].key) return std::nullopt;
      auto value = shown_output(a[i].value, b1[i].value, b2[i].value, t, size);
      if (!value) return std::nullopt;
      shown.append_member(a[i].key, std::move(*value));
    }
    return shown;
  }
  if (c == r1 && c == r2) return c;
  return std::nullopt;
}

// Whether every number of the input is finite (an edge without a weight has none to test).
bool input_is_finite(const py::TypedInput& input) {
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
  if (const auto* edges = std::get_if<py::InputEdges>(&input)) {
    for (const py::InputEdge& edge : *edges)
      if (edge.weight && !is_finite(*edge.weight)) return false;
  }
  return true;
}

}  // namespace

std::span<const DispatchRow> la_dispatch_table() { return kDispatchTable; }

namespace {

pack::NativeResult run_row(const DispatchRow* row, const pack::InputMap& inputs) {
  std::vector<py::Value> values;
  values.reserve(row->inputs.size());
  bool finite = true;
  for (std::string_view symbol : row->inputs) {
    auto found = inputs.find(symbol);
    if (found == inputs.end()) return pack::NotHandled{};
    finite = finite && input_is_finite(found->second);
    values.push_back(py::py_from_input(found->second));
  }
  // The check asks again some of the root counts the compute made (the same polynomial and circle),
  // and some of its exact spectra: one memo for both, dropped with the request.
  SpectrumMemo memo;
  const SpectrumMemo::InUse memo_in_use(memo);
  py::PyResult computed = row->compute(values);
  // The compute's own Values go before the check makes its own afresh, so that a large input is
  // held once at a time and the check reuses its memory.
  values = {};
  // From finite inputs an overflow (raised, or an infinite float answered) means an answer or a
  // step beyond the float range: a refusal that says so, not a null shown or a defect reported.
  if (finite) computed = la_answer_in_range(std::move(computed));
  pack::NativeResult answer = row->check(std::move(computed), inputs);
  if (row->exact_route != nullptr)
    if (auto exact = row->exact_route(answer, inputs)) return std::move(*exact);
  return answer;
}

// The withheld `answer` to A shown where the problem scaled up from A's entries as read by 2^t and
// 2^(t+1) (t putting A's largest entry near 1) is answered and passes its check: each number as
// claimed where it is confirmed, else the scaled problem's scaled back; nothing otherwise.
std::optional<pack::NativeResult> confirmed_below_normal(const DispatchRow* row, const pack::InputMap& inputs,
                                                         const pack::NativeResult& answer) {
  const auto* solved = std::get_if<pack::Solved>(&answer);
  if (solved == nullptr) return std::nullopt;
  json::JsonValue claims = json::JsonValue::array();
  for (const auto& [symbol, value] : solved->outputs) claims.push(value);
  if (!holds_subnormal(claims)) return std::nullopt;
  const auto found = inputs.find("A");
  if (found == inputs.end()) return std::nullopt;
  const auto* A = std::get_if<py::InputMatrix>(&found->second);
  if (A == nullptr) return std::nullopt;
  double largest = 0.0;
  for (const py::InputVector& r : *A)
    for (double x : r) largest = std::fmax(largest, std::fabs(x));
  if (!(largest > 0.0) || !is_finite(largest)) return std::nullopt;
  int t = 0;
  while (la_times_power_of_two(largest, t) < 0.5) ++t;
  if (t == 0) return std::nullopt;
  std::vector<json::JsonValue> references;
  double residual = 0.0;
  for (int power : {t, t + 1}) {
    pack::InputMap scaled = inputs;
    py::InputMatrix M = *A;
    for (py::InputVector& r : M)
      for (double& x : r) x = la_as_read_times_power_of_two(x, power);
    scaled.insert_or_assign(std::string("A"), py::TypedInput(std::move(M)));
    pack::NativeResult reference = run_row(row, scaled);
    const auto* ok = std::get_if<pack::Solved>(&reference);
    if (ok == nullptr || la_check_withheld(reference) || ok->outputs.size() != solved->outputs.size())
      return std::nullopt;
    json::JsonValue values = json::JsonValue::array();
    for (std::size_t i = 0; i < ok->outputs.size(); ++i) {
      if (ok->outputs[i].first != solved->outputs[i].first) return std::nullopt;
      values.push(ok->outputs[i].second);
    }
    residual = std::fmax(residual, ok->residual);
    references.push_back(std::move(values));
  }
  pack::Solved answered{solved->outputs, residual};
  for (std::size_t i = 0; i < answered.outputs.size(); ++i) {
    const json::JsonValue& r1 = references[0].items()[i];
    auto shown = shown_output(claims.items()[i], r1, references[1].items()[i], t, largest_number(r1));
    if (!shown) return std::nullopt;
    answered.outputs[i].second = std::move(*shown);
  }
  return answered;
}

}  // namespace

pack::NativeResult la_dispatch(std::string_view key, const pack::InputMap& inputs) {
  const DispatchRow* row = nullptr;
  for (const DispatchRow& candidate : kDispatchTable) {
    if (candidate.key == key) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return pack::NotHandled{};
  pack::NativeResult answer = run_row(row, inputs);
  if (la_check_withheld(answer) && confirmed_on_a_larger_scale(key))
    if (auto confirmed = confirmed_below_normal(row, inputs, answer)) return std::move(*confirmed);
  return answer;
}

}  // namespace qv::la
