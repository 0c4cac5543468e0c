// The linear-transformation capabilities, each compute beside its check: the matrix-vector product
// (exact, each entry rounded once) and the rotation of a plane vector (floats throughout, with the
// quarter turns exact through the table of la_cos_sin_degrees).
#include "procedures/systems/linear_transformations.hpp"

#include <cmath>
#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "procedures/systems/linear_systems.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pyfmt/floordiv.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::item;
using kernel_access::length;
using matrix_access::lookup;
using matrix_access::read_matrix;
using matrix_access::refuse;
using matrix_access::scaled_deviation;
using matrix_access::with_output;
using py::PyResult;
using py::Value;
using vector_access::entries;
using vector_access::exact_sum;
using vector_access::read_vector;

constexpr std::string_view kColumnsOfA = "the number of columns of A must equal the length of x";

// The rotation's vector: exactly 2 entries (the reader's minimum 1 is tested first).
constexpr std::int64_t kPlaneDimension = 2;
constexpr std::int64_t kFullTurn = 360;

// The quarter turns whose cosine and sine are exact, all zeros positive.
struct QuarterTurn {
  std::int64_t degrees;
  double cosine;
  double sine;
};
constexpr QuarterTurn kQuarterTurns[] = {{0, 1.0, 0.0}, {90, 0.0, 1.0}, {180, -1.0, 0.0}, {270, 0.0, -1.0}};

PyResult cos_sin_tuple(Value c, Value s) { return py::make_tuple({std::move(c), std::move(s)}); }

// The table as a dict, built anew on each call: Int keys, (cos, sin) Tuples of Floats.
Value quarter_turn_table() {
  std::vector<std::pair<Value, Value>> table;
  for (const QuarterTurn& turn : kQuarterTurns)
    table.emplace_back(Value::int64(turn.degrees),
                       py::make_tuple({Value::float64(turn.cosine), Value::float64(turn.sine)}));
  return py::make_dict(std::move(table));
}

// From 2^53 on every float is a whole number, and its shortest decimal (which the exact inputs read
// it as) lies up to half its spacing away, many degrees once a turn is taken off: the float 1e23 is
// 99999999999999991611392, 32 degrees past whole turns, where 10^23 is 280. Such an angle is reduced
// as that decimal, exactly. Below 2^53 the float remainder is exact and is kept.
constexpr double kWholeFloats = 0x1p53;

// The angle modulo 360 (the floor remainder, in [0, 360)).
PyResult reduced_degrees(const Value& angle) {
  if (!angle.is(py::ValueKind::Float) || !(std::fabs(angle.float_value()) >= kWholeFloats))
    return pyfmt::py_mod(angle, Value::int64(kFullTurn));
  QV_TRY(exact, la_make_exact(angle, py::make_str(kExactEntryName)));
  QV_TRY(remainder, pyfmt::py_mod(exact, Value::int64(kFullTurn)));
  return py::py_float(remainder);
}

}  // namespace

// ---- matrix_vector_product ------------------------------------------------------------------------

PyResult la_matrix_vector_product_compute(std::span<const Value> inputs) {
  QV_TRY(max_dim, la_get_max_dim());
  QV_TRY(A, read_matrix(py::py_arg(inputs, 0), "A", false, max_dim));
  QV_TRY(x, read_vector(py::py_arg(inputs, 1), "x", Value::none(), 1, Value::none()));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(columns, py::py_len(first_row));
  QV_TRY(count, py::py_len(x));
  if (!py::py_eq(columns, count)) return refuse(kColumnsOfA);
  QV_TRY(exact_x, la_make_exact_vector(x));
  QV_TRY(xs, entries(exact_x));
  QV_TRY(rows, entries(A));
  const Value entry_name = py::make_str(kExactEntryName);
  std::vector<Value> image;
  for (const Value& row : rows) {
    QV_TRY(row_entries, entries(row));
    std::vector<Value> products;
    for (std::size_t j = 0; j < row_entries.size() && j < xs.size(); ++j) {
      QV_TRY(a, la_make_exact(row_entries[j], entry_name));
      QV_TRY(product, py::py_mul(a, xs[j]));
      products.push_back(std::move(product));
    }
    QV_TRY(sum, exact_sum(std::move(products)));
    image.push_back(std::move(sum));
  }
  QV_TRY(rounded, la_float_answers(py::make_list(std::move(image)), "image"));
  return with_output("image", std::move(rounded));
}

pack::NativeResult la_matrix_vector_product_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(image_out, lookup(out, "image"));
    QV_TRY(A_in, lookup(in, "A"));
    QV_TRY(x_in, lookup(in, "x"));
    QV_TRY(entries_count, length(image_out));
    QV_TRY(rows_count, length(A_in));
    if (entries_count != rows_count) return la_get_fail_residual();
    // Measured with A scaled by 2^-a, x by 2^-b and the image by 2^-(a+b), each near 1: the
    // deviations are then relative to |row| |x| at every size.
    const int a = la_largest_exponent(A_in);
    const int b = la_largest_exponent(x_in);
    QV_TRY(A, la_scaled_by_power_of_two(A_in, -a));
    QV_TRY(x, la_scaled_by_power_of_two(x_in, -b));
    QV_TRY(image, la_scaled_by_power_of_two(image_out, -a - b));
    QV_TRY(norm_x, la_compute_vector_norm(x));
    // Each image entry carries its own rounding and, through the row's floats, one per entry of x.
    QV_TRY(x_entries, la_doubles_of(x));
    double roundings = 1.0;
    for (double e : x_entries) roundings += std::fabs(e);
    const Value sources[] = {A, image};
    QV_TRY(pairs, py::py_zip(sources));
    std::vector<Value> deviations;
    for (const Value& pair : py::seq_record(pairs).items) {
      const auto& row_y = py::tuple_items(pair);
      QV_TRY(d, la_dot_product(row_y[0], x));
      QV_TRY(deviation, py::py_sub(row_y[1], d));
      QV_TRY(difference, la_beyond_subnormal_rounding(deviation, a + b, roundings));
      QV_TRY(norm_row, la_compute_vector_norm(row_y[0]));
      QV_TRY(scale, py::py_mul(norm_row, norm_x));
      // A and x are scaled near 1, so the floor 1.0 is the problem's own size.
      QV_TRY(e, scaled_deviation(difference, scale, 1.0));
      deviations.push_back(std::move(e));
    }
    return la_max_residual(deviations);
  });
}

// ---- rotate_vector_2d -----------------------------------------------------------------------------

PyResult la_cos_sin_degrees(const Value& angle) {
  QV_TRY(reduced, reduced_degrees(angle));
  const Value table = quarter_turn_table();
  QV_TRY(exact, py::py_contains(table, reduced));
  if (exact) return py::py_getitem(table, reduced);
  QV_TRY(radians, pymath::pymath_call("radians", reduced));
  QV_TRY(c, pymath::pymath_call("cos", radians));
  QV_TRY(s, pymath::pymath_call("sin", radians));
  return cos_sin_tuple(std::move(c), std::move(s));
}

PyResult la_rotate_vector_2d_compute(std::span<const Value> inputs) {
  QV_TRY(v, read_vector(py::py_arg(inputs, 0), "v", Value::int64(kPlaneDimension), 1, Value::none()));
  const Value& angle = py::py_arg(inputs, 1);
  QV_TRY_VOID(la_check_finite(angle, py::make_str("angle")));
  QV_TRY(cs, la_cos_sin_degrees(angle));
  const Value& c = py::tuple_items(cs)[0];
  const Value& s = py::tuple_items(cs)[1];
  QV_TRY(x, item(v, 0));
  QV_TRY(y, item(v, 1));
  QV_TRY(cx, py::py_mul(c, x));
  QV_TRY(sy, py::py_mul(s, y));
  QV_TRY(x_turned, py::py_sub(cx, sy));
  QV_TRY(sx, py::py_mul(s, x));
  QV_TRY(cy, py::py_mul(c, y));
  QV_TRY(y_turned, py::py_add(sx, cy));
  return with_output("rotated", py::make_list({std::move(x_turned), std::move(y_turned)}));
}

PyResult la_measure_rotation_residual(const Value& in, const Value& result) {
  QV_TRY(v_in, lookup(in, "v"));
  QV_TRY(r_out, lookup(result, "rotated"));
  QV_TRY(count, length(r_out));
  if (count != kPlaneDimension) return la_get_fail_residual();
  // v and r scaled alike near 1: their squares stay floats and every gap is relative to |v|^2.
  const int k = la_largest_exponent(v_in);
  QV_TRY(v, la_scaled_by_power_of_two(v_in, -k));
  QV_TRY(r, la_scaled_by_power_of_two(r_out, -k));
  QV_TRY(angle, lookup(in, "angle"));
  QV_TRY(cs, la_cos_sin_degrees(angle));
  const Value& c = py::tuple_items(cs)[0];
  const Value& s = py::tuple_items(cs)[1];
  QV_TRY(vv, la_dot_product(v, v));
  QV_TRY(S, la_residual_scale(vv));

  // t1: the length is kept; t2, t3: the cosine and the sine of the turn from v to r, the sine from
  // the plane's cross product v0 r1 - v1 r0.
  QV_TRY(rr, la_dot_product(r, r));
  QV_TRY(length_gap, py::py_sub(rr, vv));
  QV_TRY(vr, la_dot_product(v, r));
  QV_TRY(vv_c, py::py_mul(vv, c));
  QV_TRY(cos_gap, py::py_sub(vr, vv_c));
  QV_TRY(v0, item(v, 0));
  QV_TRY(v1, item(v, 1));
  QV_TRY(r0, item(r, 0));
  QV_TRY(r1, item(r, 1));
  QV_TRY(v0r1, py::py_mul(v0, r1));
  QV_TRY(v1r0, py::py_mul(v1, r0));
  QV_TRY(cross, py::py_sub(v0r1, v1r0));
  QV_TRY(vv_s, py::py_mul(vv, s));
  QV_TRY(sin_gap, py::py_sub(cross, vv_s));
  std::vector<Value> residuals;
  for (const Value* gap : {&length_gap, &cos_gap, &sin_gap}) {
    QV_TRY(magnitude, py::py_abs(*gap));
    QV_TRY(t, py::py_truediv(magnitude, S));
    residuals.push_back(std::move(t));
  }
  return la_max_residual(residuals);
}

pack::NativeResult la_rotate_vector_2d_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_rotation_residual);
}

}  // namespace qv::la
