// The least-squares capabilities' shared measures (least_squares_support.hpp).
#include "procedures/systems/least_squares_support.hpp"

#include <utility>

#include "procedures/arithmetic/matrices.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/systems/subspace_measures.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/iter.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "pymath/math.hpp"

namespace qv::la::least_squares_support {

using py::PyResult;
using py::Value;

PyResult read_vector(const Value& value, std::string_view name, const Value& length, std::int64_t min_length,
                     const Value& max_length) {
  return la_read_vector(value, py::make_str(name), length, Value::int64(min_length), max_length);
}

// The floor sets where the measure turns from relative to absolute: with floor 1.0, a numerator of
// 1e-12 over 1000 gives 1e-15, but over 0.01 it stays 1e-12.
PyResult relative_to(const Value& numerator, double floor, const Value& denominator) {
  QV_TRY(scale, la_at_least(floor, denominator));
  return py::py_truediv(numerator, scale);
}

PyResult fsum_of(std::vector<Value> terms) { return pymath::py_fsum(py::make_list(std::move(terms))); }

PyResult vandermonde(const Value& x, std::int64_t d) {
  QV_TRY(points, py::py_iter_collect(x));
  std::vector<Value> rows;
  rows.reserve(points.size());
  for (const Value& point : points) {
    std::vector<Value> row;
    // The bound is inclusive, so a row has d + 1 entries: the point 3 with d = 2 gives 1, 3, 9.
    for (std::int64_t k = 0; k <= d; ++k) {
      QV_TRY(power, py::py_pow(point, Value::int64(k)));
      row.push_back(std::move(power));
    }
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

PyResult fit_residual(const Value& V, const Value& y, const Value& c) {
  QV_TRY(fitted, la_multiply_matrix_vector(V, c));
  return la_difference_vector(y, fitted);
}

// The residual r is used as passed, not recomputed, so it must come from the same V, y and c.
// Since |V^T r| <= |V|_F |r| and |r| <= |y| + |V|_F |c|, the ratio stays at most about 1. For V =
// [[1], [1]] and y = [1, 3], c = [2] gives r = [-1, 1] and 0, while c = [1] gives r = [0, 2] and 2
// / 6.47, about 0.31.
PyResult normal_equations_deviation(const Value& V, const Value& y, const Value& c, const Value& r) {
  QV_TRY(Vt, la_transpose_matrix(V));
  QV_TRY(g, la_multiply_matrix_vector(Vt, r));
  QV_TRY(norm_g, la_compute_vector_norm(g));
  QV_TRY(norm_v, la_compute_frobenius_norm(V));
  QV_TRY(norm_y, la_compute_vector_norm(y));
  QV_TRY(norm_c, la_compute_vector_norm(c));
  QV_TRY(vc, py::py_mul(norm_v, norm_c));
  QV_TRY(data, py::py_add(norm_y, vc));
  QV_TRY(scale, py::py_mul(norm_v, data));
  // An all-zero V makes both norm_g and scale zero, and the floor turns that into 0 / 1e-300 = 0.
  return relative_to(norm_g, kTinyScale, scale);
}

}  // namespace qv::la::least_squares_support
