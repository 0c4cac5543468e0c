// Every float capability's check sees a wrong answer at every size: the compute's own answer, with
// its largest or its smallest entry moved by a millionth (relative), is withheld by the check of
// the dispatch row at inputs scaled by 1e-200, 1 and 1e200, while the answer itself passes. The
// rows also hold capabilities computed exactly whose checks compare with a rerun or an exact
// reference: a measure with a floor of 1 would pass any such answer below 1e-9.
//
// One row per capability: the inputs at scale s (the homogeneous inputs times s, so that the
// problem stays the same problem) and the outputs whose entries are moved. Examples keep every
// moved entry within a factor 1e3 of the largest, so that a check relative to the size of the
// problem can see a millionth of the smallest. A capability with nothing to scale (the
// Gauss-Legendre rule) or none that keeps its answer (the exponential) is tried at 1 only, and so
// are the badly scaled rows (rows and columns 1e60 apart, answers from 1e-140 to 1e110), whose
// checks must judge each entry against its own size rather than against the whole answer's. The
// singular values and symmetric eigenvalues far below the largest (1e-39 and 1e-7 of it) are
// judged so at every scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/dispatch.hpp"
#include "pack/native.hpp"
#include "py/convert.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/value.hpp"

namespace qv::la {
namespace dispatch_fault_injection_test {
namespace {

using py::Value;
using py::ValueKind;

constexpr double kMillionth = 1e-6;
constexpr double kBound = 1e-9;

py::InputVector times(std::vector<double> v, double s) {
  for (double& x : v) x *= s;
  return v;
}

py::InputMatrix times(std::vector<std::vector<double>> m, double s) {
  for (auto& row : m)
    for (double& x : row) x *= s;
  return m;
}

using MakeInputs = pack::InputMap (*)(double s);

struct FaultCase {
  std::string_view key;
  std::vector<std::string_view> moved;  // the outputs whose entries are candidates
  MakeInputs inputs;
  bool scales = true;  // false: tried at 1 only
};

// The path of one Float entry inside an output: the output's key, then list indices.
struct Entry {
  std::string_view key;
  std::vector<std::size_t> path;
  double value;
};

void collect_entries(const Value& v, std::string_view key, std::vector<std::size_t>& path, std::vector<Entry>& out) {
  if (v.is(ValueKind::List) || v.is(ValueKind::Tuple)) {
    const auto& items = v.is(ValueKind::List) ? py::seq_record(v).items : py::tuple_items(v);
    for (std::size_t i = 0; i < items.size(); ++i) {
      path.push_back(i);
      collect_entries(items[i], key, path, out);
      path.pop_back();
    }
  } else if (v.is(ValueKind::Float) && v.float_value() != 0.0 && std::isfinite(v.float_value())) {
    out.push_back(Entry{key, path, v.float_value()});
  }
}

// A copy of v (new Lists throughout) with the entry at path[depth..] replaced by `replacement`.
Value replaced(const Value& v, const std::vector<std::size_t>& path, std::size_t depth, double replacement) {
  if (depth == path.size()) return Value::float64(replacement);
  const auto& items = v.is(ValueKind::List) ? py::seq_record(v).items : py::tuple_items(v);
  std::vector<Value> copy;
  for (std::size_t i = 0; i < items.size(); ++i)
    copy.push_back(i == path[depth] ? replaced(items[i], path, depth + 1, replacement) : items[i]);
  return py::make_list(std::move(copy));
}

// The result dict with one entry moved by a millionth of itself.
Value with_entry_moved(const Value& result, const Entry& entry) {
  std::vector<std::pair<Value, Value>> items;
  for (const auto& [key, value] : py::dict_record(result).items) {
    const bool target = py::py_str(key) == entry.key;
    items.emplace_back(key, target ? replaced(value, entry.path, 0, entry.value * (1 + kMillionth)) : value);
  }
  return py::make_dict(std::move(items));
}

const DispatchRow* row_of(std::string_view key) {
  for (const DispatchRow& row : la_dispatch_table())
    if (row.key == key) return &row;
  return nullptr;
}

// u and v scaled together, for answers linear in both.
pack::InputMap vectors_both_scaled(double s) {
  return {{"u", times({0.735, 1.04, 0.52}, s)}, {"v", times({1.27, 1.08, -0.9}, s)}};
}

// The scale of an input whose answer is quadratic in it (A^2, adj A of a 3 x 3, det A): 1e-100 for
// the answer at 1e-200 and 1e100 for it at 1e200.
double root_of(double s) { return s < 1.0 ? 1e-100 : s > 1.0 ? 1e100 : 1.0; }

// The coefficients of a quadratic whose roots are those of `quadratic` times s.
py::InputVector roots_times(std::vector<double> quadratic, double s) {
  return py::InputVector{quadratic[0] / s, quadratic[1], quadratic[2] * s};
}

// u alone scaled, so that products of u and v stay within the floats.
pack::InputMap vectors_uv(double s) {
  return {{"u", times({0.735, 1.04, 0.52}, s)}, {"v", py::InputVector{1.27, 1.08, -0.9}}};
}

// Rows 1e60 apart whose entries spread again along each row: |A| |X| is near 1e250 while the
// inverse has entries from 1e-140 to 1e110.
py::InputMatrix graded_rows() {
  return {{8.004e-21, -1.683e-111, -3.686e-81}, {3.43e59, -5.973e-31, 0.5879}, {8.077e139, -6.437e49, -5.027e78}};
}

// The same spread along the columns.
py::InputMatrix graded_columns() {
  return {{1e-60, 2.5, 3e60}, {-2e-60, 1.5, 1e60}, {4e-60, -3, 2e60}};
}

// sigma_1 near 1e140 and sigma_2, sigma_3 near 0.07 and below: the errors of a rank-1 or rank-2
// approximation lie far below |A|.
py::InputMatrix graded_low_rank() {
  return {{-8.557e-21, -6.044e-111, 1.824e-82}, {-4.959e59, -7.346e-31, -0.6909}, {5.612e139, -3.02e49, 7.034e79}};
}

// The upper bidiagonal matrix with diagonal 1 .. 7 and superdiagonal 1e6: sigma_7 near 5e-33 beside
// sigma_1 near 1e6, where power sums against |A| see nothing of it.
py::InputMatrix bidiagonal_seven() {
  py::InputMatrix A(7, std::vector<double>(7, 0.0));
  for (std::size_t i = 0; i < 7; ++i) {
    A[i][i] = static_cast<double>(i + 1);
    if (i + 1 < 7) A[i][i + 1] = 1e6;
  }
  return A;
}

// The Hilbert matrix of order n (6: lambda_min near 1e-7 of lambda_max).
py::InputMatrix hilbert(std::size_t n) {
  py::InputMatrix H(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) H[i][j] = 1.0 / static_cast<double>(i + j + 1);
  return H;
}

const FaultCase kCases[] = {
    // Vectors and their measures.
    {"unit_vector", {"unit"}, [](double s) -> pack::InputMap { return {{"v", times({1.2, -2.5, 0.8}, s)}}; }},
    {"vector_norm", {"norm", "norm1", "norm_inf"},
     [](double s) -> pack::InputMap { return {{"v", times({1.2, -2.5, 0.8}, s)}}; }},
    {"distance_between_points", {"distance"},
     [](double s) -> pack::InputMap { return {{"p", times({1.2, -2.5}, s)}, {"r", times({0.3, 1.75}, s)}}; }},
    {"angle_between_vectors", {"angle_degrees", "angle_radians"}, vectors_uv},
    {"parallelogram_area", {"area", "triangle_area"}, vectors_uv},
    {"cross_product", {"cross"}, vectors_uv},
    {"rotate_vector_2d", {"rotated"},
     [](double s) -> pack::InputMap { return {{"v", times({1.2, -2.5}, s)}, {"angle", 30.0}}; }},
    {"gram_schmidt", {"orthonormal"},
     [](double s) -> pack::InputMap { return {{"vectors", times({{3, 4, 1}, {1, 0, 2}}, s)}}; }},
    {"change_of_basis", {"coordinates"},
     [](double s) -> pack::InputMap {
       return {{"basis", times({{1.02, 1.17}, {1.17, -2.51}}, s)}, {"v", times({2.75, 0.849}, s)}};
     }},
    // Matrices.
    {"determinant", {"det"},
     [](double s) -> pack::InputMap {
       return {{"A", py::InputMatrix{{1.5 * s, 2 * s, 0.25 * s}, {3, 4, 1}, {1, -1, 2}}}};
     }},
    {"eigenvalues_2x2", {"lambda1", "lambda2"},
     [](double s) -> pack::InputMap { return {{"A", times({{2, 1}, {1, 3}}, s)}}; }},
    {"condition_number", {"cond2"},
     [](double s) -> pack::InputMap { return {{"A", times({{1, 2}, {3, 4}}, s)}}; }},
    {"matrix_square_root", {"sqrt"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {1, 3}}, s)}}; }},
    {"matrix_exponential", {"exponential"},
     [](double) -> pack::InputMap { return {{"A", py::InputMatrix{{0, 1}, {-1, 0.5}}}}; }, false},
    {"power_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {2, 3}}, s)}}; }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {2, 3}}, s)}}; }},
    // The eigenvalue capabilities on graded, triangular, permuted and similar matrices, whose
    // answers hold entries far apart in size: each entry is held to its own digits.
    {"eigenvalues_2x2", {"lambda1", "lambda2"},
     [](double s) -> pack::InputMap { return {{"A", times({{1e40, 3e20}, {3e20, 10}}, s)}}; }},
    {"eigenvalues_2x2", {"lambda1", "lambda2"},
     [](double s) -> pack::InputMap { return {{"A", times({{1e-20, 0}, {1, 2e-20}}, s)}}; }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{-5.479e33, -14590}, {0, 1.065e-70}}, s)}}; }},
    {"power_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{-1.732e26, 0, 0}, {-1.425e76, 1.472e12, 0}, {3e40, 5e-10, 2.5e-30}}, s)}};
     }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{2.5e-30, 0, 0}, {-1.425e76, 1.472e12, 0}, {3e40, 5e-10, -1.732e26}}, s)}};
     }},
    {"power_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{4e40, 2e20, 1}, {2e20, 3, 1e-20}, {1, 1e-20, 2e-40}}, s)}}; }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{4e40, 2e20, 1}, {2e20, 3, 1e-20}, {1, 1e-20, 2e-40}}, s)}}; }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{2e-40, 1e-20, 1}, {1e-20, 3, 2e20}, {1, 2e20, 4e40}}, s)}}; }},
    {"power_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1e-30, 0}, {2e30, 3, 1e60}, {0, 1e-60, 5}}, s)}}; }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1e-30, 0}, {2e30, 3, 1e60}, {0, 1e-60, 5}}, s)}}; }},
    // Eigenvector entries that the residual cannot see: -7e-151 and 7e-301 beside entries of 1e300
    // and 1e150, and 1e-4 of a row's size in an integer matrix, each held to its own digits.
    {"inverse_iteration", {"eigenvector"},
     [](double) -> pack::InputMap {
       return {{"A", py::InputMatrix{{1, 1e300, 1e300}, {1e300, 1e150, -1e300}, {1e300, -1, 1e300}}}};
     }, false},
    {"power_iteration", {"eigenvector"},
     [](double) -> pack::InputMap {
       return {{"A", py::InputMatrix{{1e-300, 1e150, -1e150}, {-1, 1e-150, -1e150}, {0, -1e-300, -1e150}}}};
     }, false},
    {"inverse_iteration", {"eigenvector"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{-2, -8, 9, 2, -1, -9}, {7, -3, 0, -7, -5, 2}, {2, -4, -6, 6, -8, 7},
                            {-1, -5, 8, 4, 1, -5}, {5, 9, -2, -5, 4, -2}, {2, 7, -4, 6, 3, 2}}, s)}};
     }},
    // Hilbert 8's smallest pair, whose eigenvector the residual sees only in part, and -1e-300
    // beside entries of 1e300, which the scaled float spectrum loses (answered from the exact
    // polynomial).
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double s) -> pack::InputMap { return {{"A", times(hilbert(8), s)}}; }},
    {"inverse_iteration", {"eigenvalue", "eigenvector"},
     [](double) -> pack::InputMap {
       return {{"A", py::InputMatrix{{1e300, 1e-300, 1e150}, {1e-300, 1e-300, 1.0}, {1e150, 1.0, 5e299}}}};
     }, false},
    {"symmetric_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {1, 3}}, s)}}; }},
    {"symmetric_eigenvectors", {"eigenvalues", "eigenvectors"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {1, 3}}, s)}}; }},
    // Systems and fits.
    {"solve_linear_system", {"solution"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, s)}, {"b", times({1, 2, 3}, s)}};
     }},
    {"tridiagonal_solve", {"solution"},
     [](double s) -> pack::InputMap {
       return {{"sub", times({1, 1}, s)}, {"diag", times({4, 3, 2}, s)}, {"sup", times({1, 1}, s)},
               {"d", times({1, 2, 3}, s)}};
     }},
    {"least_squares_line", {"slope", "intercept"},
     [](double s) -> pack::InputMap { return {{"x", py::InputVector{1, 2, 3, 4}}, {"y", times({2, 3, 5, 4.5}, s)}}; }},
    {"least_squares_polynomial", {"coefficients"},
     [](double s) -> pack::InputMap {
       return {{"x", py::InputVector{0, 1, 2, 3}}, {"y", times({1, 0.5, 3, 10}, s)}, {"degree", std::int64_t{2}}};
     }},
    // Roots of a polynomial scaled as a whole: the roots stay.
    {"bisection_root", {"root"},
     [](double s) -> pack::InputMap {
       return {{"coefficients", times({1.03, 0, -0.738, -1.47}, s)}, {"a", 1.0}, {"b", 3.0}};
     }},
    {"newton_root", {"root"},
     [](double s) -> pack::InputMap { return {{"coefficients", times({1, 0, -2}, s)}, {"x0", 1.0}}; }},
    {"secant_root", {"root"},
     [](double s) -> pack::InputMap { return {{"coefficients", times({1, 0, -2}, s)}, {"x0", 1.0}, {"x1", 2.0}}; }},
    // The roots themselves scaled: a c0 x^2 + c1 x + c2 with roots r becomes (c0 / s) x^2 + c1 x + c2 s
    // with roots r s, its coefficients within the floats at every scale.
    {"bisection_root", {"root"},
     [](double s) -> pack::InputMap {
       return {{"coefficients", roots_times({1.03, -0.738, -1.47}, s)}, {"a", s}, {"b", 3 * s}};
     }},
    {"newton_root", {"root"},
     [](double s) -> pack::InputMap { return {{"coefficients", roots_times({1, 0, -2}, s)}, {"x0", s}}; }},
    {"secant_root", {"root"},
     [](double s) -> pack::InputMap {
       return {{"coefficients", roots_times({1, 0.5, -2}, s)}, {"x0", s}, {"x1", 2 * s}};
     }},
    {"polynomial_evaluation", {"value", "derivative"},
     [](double s) -> pack::InputMap { return {{"coefficients", times({1, -2, 3.5}, s)}, {"x", 1.5}}; }},
    // Tables: interpolation, splines, quadrature and differences of samples y scaled.
    {"linear_interpolation", {"value"},
     [](double s) -> pack::InputMap {
       return {{"x", py::InputVector{0, 1, 2}}, {"y", times({1, 3, 2}, s)}, {"at", 0.5}};
     }},
    {"lagrange_interpolation", {"value"},
     [](double s) -> pack::InputMap {
       return {{"x", py::InputVector{0, 1, 2}}, {"y", times({1, 3, 2}, s)}, {"at", 0.5}};
     }},
    {"newton_divided_differences", {"coefficients"},
     [](double s) -> pack::InputMap { return {{"x", py::InputVector{0, 1, 2}}, {"y", times({1, 3, 2}, s)}}; }},
    {"natural_cubic_spline", {"value"},
     [](double s) -> pack::InputMap {
       return {{"x", py::InputVector{0, 1, 2}}, {"y", times({1, 3, 2}, s)}, {"at", 0.5}};
     }},
    {"clamped_cubic_spline", {"value"},
     [](double s) -> pack::InputMap {
       return {{"x", py::InputVector{0, 1, 2}}, {"y", times({1, 3, 2}, s)}, {"slope_start", 1.0 * s},
               {"slope_end", -1.0 * s}, {"at", 0.5}};
     }},
    {"trapezoid_rule", {"integral"},
     [](double s) -> pack::InputMap { return {{"x", py::InputVector{0, 0.5, 1}}, {"y", times({1, 3, 2}, s)}}; }},
    {"simpson_rule", {"integral"},
     [](double s) -> pack::InputMap { return {{"x", py::InputVector{0, 0.5, 1}}, {"y", times({1, 3, 2}, s)}}; }},
    {"midpoint_rule", {"integral"},
     [](double s) -> pack::InputMap {
       return {{"coefficients", times({1, 0, 3}, s)}, {"a", 0.0}, {"b", 1.0}, {"n", std::int64_t{4}}};
     }},
    {"gauss_legendre_integral", {"integral"},
     [](double s) -> pack::InputMap {
       return {{"coefficients", times({1, 0, 3}, s)}, {"a", 0.0}, {"b", 1.0}, {"n", std::int64_t{3}}};
     }},
    {"gauss_legendre_rule", {"nodes", "weights"}, [](double) -> pack::InputMap { return {{"n", std::int64_t{3}}}; },
     false},
    {"numerical_derivative", {"derivative"},
     [](double s) -> pack::InputMap { return {{"y", times({1, 3, 4, 4.5}, s)}, {"h", 0.5}}; }},
    // Decompositions, their norms and the eigenvalues of a general matrix.
    {"lu_decomposition", {"L", "U"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 3, 1}, {6, 3, 2}, {2, 5, 7}}, s)}}; }},
    {"cholesky", {"L"}, [](double s) -> pack::InputMap { return {{"A", times({{4, 2, 1}, {2, 5, 3}, {1, 3, 6}}, s)}}; }},
    {"qr_decomposition", {"Q", "R"}, [](double s) -> pack::InputMap { return {{"A", times({{3, 1}, {4, 2}}, s)}}; }},
    {"singular_values", {"singular_values"},
     [](double s) -> pack::InputMap { return {{"A", times({{3, 1}, {4, 2}}, s)}}; }},
    {"low_rank_approximation", {"approximation"},
     [](double s) -> pack::InputMap { return {{"A", times({{3, 1}, {4, 2}}, s)}, {"k", std::int64_t{1}}}; }},
    {"low_rank_approximation", {"error2", "errorF"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{3, 1, 0.5}, {4, 2, 1}, {1, 0, 2}}, s)}, {"k", std::int64_t{1}}};
     }},
    {"low_rank_approximation", {"error2", "errorF"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{3, 1, 0.5}, {4, 2, 1}, {1, 0, 2}}, s)}, {"k", std::int64_t{2}}};
     }},
    {"matrix_norms", {"frobenius", "norm1", "norm_inf", "norm2"},
     [](double s) -> pack::InputMap { return {{"A", times({{3, 1}, {4, 2}}, s)}}; }},
    {"polar_decomposition", {"U", "P"},
     [](double s) -> pack::InputMap { return {{"A", times({{3, 1}, {4, 2}}, s)}}; }},
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {2, 3}}, s)}}; }},
    // Nearly singular matrices, whose factors L, Q and U a wrong entry leaves reproducing A to the
    // rounding of |A| (L(2,2) near 1e-6, Q's last column, U with sigma_2 + sigma_3 near 1e-12 |A|).
    {"cholesky", {"L"}, [](double s) -> pack::InputMap { return {{"A", times({{1, 1}, {1, 1.000000000001}}, s)}}; }},
    {"qr_decomposition", {"Q", "R"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1, 1, 1}, {1, 1.0000000001, 1}, {1, 1, 1.0000000002}}, s)}};
     }},
    {"polar_decomposition", {"U"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{14.000000000003, 21.000000000001, 7}, {6.000000000003, 9, 3},
                            {14.000000000008, 21.000000000002, 7}}, s)}};
     }},
    // Spectra whose smallest eigenvalue lies far below the largest, where a check against |A| alone
    // passes anything: a graded symmetric D B D, a lower triangular matrix spread over 1e+-40, a
    // diagonal similarity D B D^-1 of [[4, 1], [2, 3]], and a nearly real pair beside 3.
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1e-20, 3e-10, 1e-5}, {3e-10, 2, 4e5}, {1e-5, 4e5, 1e20}}, s)}};
     }},
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5e-30, 0, 0}, {2e25, 3, 0}, {-4e40, 5e-10, 7e30}}, s)}};
     }},
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1e40}, {2e-40, 3}}, s)}}; }},
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times({{1, -1e-9, 0}, {1e-9, 1, 0.5}, {0, 0, 3}}, s)}}; }},
    // Eigenvalues closer together than a unit in their last place, answered as one float twice.
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times({{1, 1e-20}, {1e-20, 1}}, s)}}; }},
    {"general_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times({{3, 1, 0}, {1e-40, 3, 0}, {0, 0, 5}}, s)}}; }},
    // The iterations and the discretised Poisson problems.
    {"jacobi_iteration", {"solution"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {1, 3}}, s)}, {"b", times({1, 2}, s)}}; }},
    {"gauss_seidel", {"solution"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {1, 3}}, s)}, {"b", times({1, 2}, s)}}; }},
    {"conjugate_gradient", {"solution"},
     [](double s) -> pack::InputMap { return {{"A", times({{4, 1}, {1, 3}}, s)}, {"b", times({1, 2}, s)}}; }},
    {"poisson_1d", {"u"}, [](double s) -> pack::InputMap { return {{"f", times({1, 2, 1.5}, s)}, {"L", 1.0}}; }},
    {"poisson_2d", {"u"},
     [](double s) -> pack::InputMap { return {{"f", times({{1, 2}, {1.5, 1}}, s)}, {"h", 0.5}}; }},
    {"least_squares_solution", {"solution", "residual_norm"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1, 0}, {0, 1}, {1, 1}}, s)}, {"b", times({1, 2, 4}, s)}};
     }},
    // Columns 1e6 apart: the solution's entries spread from 1e-6 to 1e6, each of them weighing in
    // the fit alike, and the largest entry belongs to the smallest column.
    {"least_squares_solution", {"solution"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1, 2e-6, 5e5}, {0.3, -1e-6, 2e6}, {1.5, 7e-7, -4e5}, {-0.6, 1.1e-6, 9e5}}, s)},
               {"b", times({1, 2, -1, 0.5}, s)}};
     }},
    // Sparse storage and products.
    {"csr_to_dense", {"dense"},
     [](double s) -> pack::InputMap {
       return {{"data", times({1.5, 2, 3}, s)}, {"indices", py::InputVector{0, 2, 1}},
               {"indptr", py::InputVector{0, 2, 3}}, {"ncols", std::int64_t{3}}};
     }},
    {"sparse_matvec", {"product"},
     [](double s) -> pack::InputMap {
       return {{"data", times({1.5, 2, 3}, s)}, {"indices", py::InputVector{0, 2, 1}},
               {"indptr", py::InputVector{0, 2, 3}}, {"x", py::InputVector{1, 2, 0.5}}};
     }},
    {"csr_format", {"data"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 0, 2}, {0, 3, 0}}, s)}}; }},
    {"csc_format", {"data"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 0, 2}, {0, 3, 0}}, s)}}; }},
    // Capabilities computed exactly and rounded once, whose checks compare with floats of the inputs.
    {"vector_addition", {"sum"},
     vectors_both_scaled},
    {"vector_subtraction", {"difference"},
     vectors_both_scaled},
    {"scalar_vector_multiplication", {"product"},
     [](double s) -> pack::InputMap { return {{"k", 1.5}, {"v", times({0.735, 1.04, 0.52}, s)}}; }},
    {"dot_product", {"dot"}, vectors_uv},
    {"outer_product", {"outer"}, vectors_uv},
    {"triple_scalar_product", {"triple", "volume"},
     [](double s) -> pack::InputMap {
       return {{"u", times({0.735, 1.04, 0.52}, s)}, {"v", py::InputVector{1.27, 1.08, -0.9}},
               {"w", py::InputVector{0.5, -1.5, 2.25}}};
     }},
    {"vector_projection", {"projection", "scalar_projection"},
     vectors_both_scaled},
    {"matrix_vector_product", {"image"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2, 0.25}, {3, 4, 1}}, s)}, {"x", py::InputVector{1.25, -0.5, 2}}};
     }},
    {"matrix_addition", {"sum"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2}, {3, 4}}, s)}, {"B", times({{0.75, -1.25}, {2, 0.5}}, s)}};
     }},
    {"matrix_subtraction", {"difference"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2}, {3, 4}}, s)}, {"B", times({{0.75, -1.25}, {2, 0.5}}, s)}};
     }},
    {"scalar_matrix_multiplication", {"product"},
     [](double s) -> pack::InputMap { return {{"k", 1.5}, {"A", times({{1.5, 2}, {3, 4}}, s)}}; }},
    {"matrix_multiplication", {"product"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2}, {3, 4}}, s)}, {"B", py::InputMatrix{{0.75, -1.25}, {2, 0.5}}}};
     }},
    {"matrix_power", {"power"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2}, {3, 4}}, root_of(s))}, {"k", std::int64_t{2}}};
     }},
    {"kronecker_product", {"kron"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2}, {3, 4}}, s)}, {"B", py::InputMatrix{{0.75, -1.25}, {2, 0.5}}}};
     }},
    {"matrix_transpose", {"transpose"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2, 0.25}, {3, 4, 1}}, s)}}; }},
    {"matrix_trace", {"trace"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2}, {3, 4}}, s)}}; }},
    {"matrix_inverse", {"inverse"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2}, {3, 5}}, s)}}; }},
    {"matrix_inverse", {"inverse"}, [](double) -> pack::InputMap { return {{"A", graded_rows()}}; }, false},
    {"matrix_inverse", {"inverse"}, [](double) -> pack::InputMap { return {{"A", graded_columns()}}; }, false},
    {"change_of_basis", {"coordinates"},
     [](double) -> pack::InputMap { return {{"basis", graded_rows()}, {"v", py::InputVector{1, 2, 3}}}; }, false},
    {"change_of_basis", {"coordinates"},
     [](double) -> pack::InputMap {
       return {{"basis", graded_columns()}, {"v", py::InputVector{1e-60, -2, 3e60}}};
     }, false},
    {"low_rank_approximation", {"error2", "errorF"},
     [](double) -> pack::InputMap { return {{"A", graded_low_rank()}, {"k", std::int64_t{1}}}; }, false},
    {"low_rank_approximation", {"error2", "errorF"},
     [](double) -> pack::InputMap { return {{"A", graded_low_rank()}, {"k", std::int64_t{2}}}; }, false},
    // Values far below the largest, each owed accuracy relative to itself.
    {"singular_values", {"singular_values"},
     [](double s) -> pack::InputMap { return {{"A", times(bidiagonal_seven(), s)}}; }},
    {"singular_values", {"singular_values"}, [](double s) -> pack::InputMap { return {{"A", times(hilbert(6), s)}}; }},
    {"singular_values", {"singular_values"}, [](double) -> pack::InputMap { return {{"A", graded_low_rank()}}; }, false},
    {"low_rank_approximation", {"error2"},
     [](double s) -> pack::InputMap { return {{"A", times(bidiagonal_seven(), s)}, {"k", std::int64_t{6}}}; }},
    {"symmetric_eigenvalues", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times(hilbert(6), s)}}; }},
    {"symmetric_eigenvectors", {"eigenvalues"},
     [](double s) -> pack::InputMap { return {{"A", times(hilbert(6), s)}}; }},
    {"adjugate", {"adjugate"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2, 0.25}, {3, 4, 1}, {1, -1, 2}}, root_of(s))}}; }},
    {"minor_cofactor", {"minor", "cofactor"},
     [](double s) -> pack::InputMap {
       return {{"A", times({{1.5, 2, 0.25}, {3, 4, 1}, {1, -1, 2}}, root_of(s))}, {"i", std::int64_t{1}},
               {"j", std::int64_t{2}}};
     }},
    {"solve_2x2_system", {"solution", "det"},
     [](double s) -> pack::InputMap {
       return {{"A", py::InputMatrix{{1.5 * s, 2 * s}, {3, 5}}}, {"b", py::InputVector{1 * s, 2}}};
     }},
    {"solve_3x3_system", {"solution", "det"},
     [](double s) -> pack::InputMap {
       return {{"A", py::InputMatrix{{1.5 * s, 2 * s, 0.25 * s}, {3, 4, 1}, {1, -1, 2}}},
               {"b", py::InputVector{1 * s, 2, 3}}};
     }},
    {"interpolating_polynomial", {"coefficients"},
     [](double s) -> pack::InputMap { return {{"x", py::InputVector{0, 1, 2}}, {"y", times({1, 3, 2}, s)}}; }},
    {"interpolating_polynomial", {"coefficients"},
     [](double s) -> pack::InputMap { return {{"x", times({1, 2}, s)}, {"y", py::InputVector{1, 3}}}; }},
    // Abscissas of 1e200: the quadratic coefficient, about 1e-400, rounds to 0, and the residual's
    // allowance for it, 2^-1075 |x|^2, dwarfs the data.
    {"interpolating_polynomial", {"coefficients"},
     [](double) -> pack::InputMap { return {{"x", py::InputVector{1e200, 2e200, 3e200}}, {"y", py::InputVector{1, 3, 2}}}; },
     false},
    // Coefficients 1, -tr A and det A: the determinant lies at 1e-200 and 1e200.
    {"characteristic_polynomial", {"coefficients"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2}, {3, 5}}, root_of(s))}}; }},
    // Leading minors 1.5 s and 0.75 s^2 (degree 1 and 2 in A).
    {"positive_definiteness", {"leading_minors"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 1.5}, {1.5, 2}}, root_of(s))}}; }},
    {"rref", {"rref"}, [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2, 0.25}, {3, 4, 1}}, s)}}; }},
    {"null_space", {"basis"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 2, 0.25}, {3, 4, 1}}, s)}}; }},
    {"column_space", {"basis"},
     [](double s) -> pack::InputMap { return {{"A", times({{1.5, 3}, {2, 4}, {0.25, 0.5}}, s)}}; }},
    {"projection_matrix", {"projection"},
     [](double s) -> pack::InputMap { return {{"A", times({{1, 0}, {0, 1}, {1, 1}}, s)}}; }},
    {"pseudoinverse", {"pseudoinverse"},
     [](double s) -> pack::InputMap { return {{"A", times({{1, 0}, {0, 1}, {1, 1}}, s)}}; }},
};

TEST(FaultInjection, EveryCheckWithholdsAMillionthAtEveryScale) {
  for (const FaultCase& c : kCases) {
    const DispatchRow* row = row_of(c.key);
    ASSERT_NE(row, nullptr) << c.key;
    for (const double s : {1e-200, 1.0, 1e200}) {
      if (!c.scales && s != 1.0) continue;
      const std::string where = std::string(c.key) + " at " + std::to_string(static_cast<int>(std::log10(s)));
      const pack::InputMap inputs = c.inputs(s);
      std::vector<Value> arguments;
      for (std::string_view symbol : row->inputs)
        arguments.push_back(py::py_from_input(inputs.at(std::string(symbol))));
      const py::PyResult computed = row->compute(arguments);
      if (!computed || !computed->is(ValueKind::Dict)) {
        ADD_FAILURE() << where << ": no answer" << (computed ? "" : ": " + computed.error().message);
        continue;
      }
      const pack::NativeResult answered = row->check(*computed, inputs);
      const auto* solved = std::get_if<pack::Solved>(&answered);
      if (solved == nullptr || !(solved->residual <= kBound)) {
        ADD_FAILURE() << where << ": the answer itself is withheld";
        continue;
      }

      std::vector<Entry> entries;
      for (std::string_view key : c.moved) {
        auto output = py::py_getitem(*computed, py::make_str(key));
        EXPECT_TRUE(output) << where << ": no output " << key;
        std::vector<std::size_t> path;
        if (output) collect_entries(*output, key, path, entries);
      }
      if (entries.empty()) {
        ADD_FAILURE() << where << ": no entry to move";
        continue;
      }
      const Entry* largest = &entries.front();
      const Entry* smallest = &entries.front();
      for (const Entry& e : entries) {
        if (std::fabs(e.value) > std::fabs(largest->value)) largest = &e;
        if (std::fabs(e.value) < std::fabs(smallest->value)) smallest = &e;
      }
      for (const Entry* e : {largest, smallest}) {
        const pack::NativeResult moved = row->check(with_entry_moved(*computed, *e), inputs);
        const auto* judged = std::get_if<pack::Solved>(&moved);
        EXPECT_TRUE(judged != nullptr && judged->residual > kBound)
            << where << ": " << e->key << " entry " << e->value << " moved, "
            << (judged ? "residual " + std::to_string(judged->residual) : "not judged");
      }
    }
  }
}

}  // namespace
}  // namespace dispatch_fault_injection_test
}  // namespace qv::la
