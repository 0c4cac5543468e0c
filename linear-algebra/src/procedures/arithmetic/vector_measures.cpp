// The measuring vector capabilities: norms and unit vector, distance between points, projection,
// angle between vectors and parallelogram area, each compute beside its check, and the root of an
// exact sum of squares that keeps tiny nonzero lengths nonzero.
//
// Tiny and huge vectors. The methods take a length as sqrt(float(S)) of an exact sum of squares S,
// and the angle normalises floats whose squares may underflow. Taken literally, a vector such as
// (1e-200, 0) would have length 0.0 and no direction, and (1e200, 0) an infinite length. Here such
// an S is scaled by an exact power of 4 before the root is taken (la_sqrt_exact), the angle's compute lifts a vector whose float squares underflow by
// the exact factor 2^600 before normalising it, and the angle's check lifts each exact squared length
// below 1 by a power of 4. Exact powers of two commute with rounding, so every input whose arithmetic
// stays in the normal range gives the same bits as the literal method.
//
// Long vectors. The exact sums come from vector_exact_sums (whole numbers per power of ten, one
// reduction), and where every entry is a Float (or an Int, read through its nearest double) the
// float steps of the angle and of the projection's and unit vector's checks run on doubles. Each
// such path forms the same IEEE operations in the same order as the runtime's operators, counts
// their steps in the same order, and keeps the Value path for every other input, so answers,
// residuals, messages and work counts are unchanged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "exact/float_range.hpp"
#include "reading/kernels_access.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/matrices.hpp"
#include "reading/readers.hpp"
#include "procedures/arithmetic/vector_exact_sums.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using kernel_access::length;
using matrix_access::lookup;
using matrix_access::refuse;
using matrix_access::scaled_deviation;
using matrix_access::with_output;
using py::PyResult;
using py::Rational;
using py::Value;
using vector_access::at_least_one;
using vector_access::entries;
using vector_access::exact_dot;
using vector_access::exact_dot_of;
using vector_access::exact_magnitude_sum_of;
using vector_access::exact_multiples_of;
using vector_access::exact_squared_distance_of;
using vector_access::kSameLength;
using vector_access::largest_magnitude_of;
using vector_access::read_same_length;
using vector_access::read_vector;

constexpr std::string_view kNoDirection = "the zero vector has no direction, so it has no unit vector";
constexpr std::string_view kPointsDiffer = "the two points must have the same number of coordinates";
constexpr std::string_view kZeroProjection = "cannot project onto the zero vector";
constexpr std::string_view kZeroAngle = "the angle with the zero vector is undefined";
constexpr std::string_view kAreaLengths = "u and v must have the same number of entries (2 or 3)";

// Below 2^-1022 a float keeps fewer than 53 significant bits.
constexpr double kSmallestNormal = float_range::kSmallestNormal;
// A float norm below 2^-511 means the sum of the float squares was subnormal or zero.
constexpr double kSmallestNormalRoot = float_range::kSmallestNormalRoot;
// The angle's lift for such a vector: every entry is then below 2^89 and the largest at least
// 2^-474 (entries are at least 2^-1074), so the lifted squares are normal and none overflows.
constexpr double kTinyVectorLift = float_range::power(float_range::kTinyVectorLift);
// The slack around [0, pi] that the angle's check allows its radians.
constexpr double kAngleSlack = 1e-15;
constexpr double kPi = 3.141592653589793;

// The parallelogram's sides: 2 or 3 entries.
constexpr std::int64_t kPlaneDimension = 2;
constexpr std::int64_t kSpaceDimension = 3;

// Squared lengths from 2^500 on are brought down as the small ones are lifted, so that the product
// of two stays below the largest float, inside the float range's edge band.
constexpr std::int64_t kLargeSquareExponent = 500;
static_assert(2 * kLargeSquareExponent <= float_range::kEdgeBand);

// The a with q 4^a in [1, 8) for 0 < q < 1 or q > 2^500 (a < 0 for those); 0 for every other q.
std::int64_t lift_exponent(const Rational& q) {
  if (q.sign() <= 0) return 0;
  const std::int64_t e = la_rough_binary_exponent(q);
  if (e > kLargeSquareExponent) return -((e - 1) / 2);
  if (compare(q, Rational(1)) >= 0) return 0;
  return (2 - e) / 2;
}

Value exact_value(Rational q) { return py::make_fraction(std::move(q)); }

// |x| / max(1.0, scale).
PyResult magnitude_over(const Value& x, const Value& denominator) {
  QV_TRY(magnitude, py::py_abs(x));
  return py::py_truediv(magnitude, denominator);
}

PyResult sign_penalty(const Value& length) {
  QV_TRY(non_negative, py::py_le(Value::int64(0), length));
  return non_negative ? PyResult(Value::float64(0.0)) : la_get_fail_residual();
}

// |x'^2 - S'| / S' for x' = x 2^-k and S' = S 4^-k (S exact or a float), 2^k near x: a length
// verified through its square, relative to it at every scale (S' = 0 measures |x'^2| itself). The
// powers of two are exact, so no square of a huge or tiny length leaves the floats.
PyResult squared_gap(const Value& x, const Value& S) {
  const int k = x.is(py::ValueKind::Float) ? la_binary_exponent(x.float_value()) : 0;
  QV_TRY(x_scaled, la_scaled_by_power_of_two(x, -k));
  QV_TRY(S_exact_scaled, la_scaled_by_power_of_two(S, -2 * k));
  QV_TRY(S_scaled, py::py_float(S_exact_scaled));
  QV_TRY(square, py::py_pow(x_scaled, Value::int64(2)));
  QV_TRY(gap, py::py_sub(square, S_scaled));
  QV_TRY(denominator, la_residual_scale(S_scaled));
  QV_TRY(relative_gap, magnitude_over(gap, denominator));
  if (!x.is(py::ValueKind::Float) || x.float_value() == 0.0 || !(std::fabs(x.float_value()) < kSmallestNormal))
    return relative_gap;
  // A subnormal length cannot come nearer than its own spacing, 2^-1074: its square may miss S by
  // 2 |x| 2^-1074, that is 2^-1073 / |x| of S, without being wrong.
  const double spacing = 2.0 * float_range::power(float_range::kLowestSubnormal) / std::fabs(x.float_value());
  QV_TRY(beyond_spacing, py::py_sub(relative_gap, Value::float64(spacing)));
  QV_TRY(positive, py::py_lt(Value::float64(0.0), beyond_spacing));
  return positive ? beyond_spacing : Value::float64(0.0);
}

// [f(x) for x in values].
template <class F>
PyResult mapped(const std::vector<Value>& values, F f) {
  std::vector<Value> result;
  result.reserve(values.size());
  for (const Value& x : values) {
    QV_TRY(y, f(x));
    result.push_back(std::move(y));
  }
  return py::make_list(std::move(result));
}

// [f(x) for x in sequence]: a List's entries are read in place, without the copy that iteration
// collects.
template <class F>
PyResult mapped_entries(const Value& sequence, F f) {
  if (sequence.is(py::ValueKind::List)) return mapped(py::seq_record(sequence).items, f);
  QV_TRY(items, entries(sequence));
  return mapped(items, f);
}

// out += [f(a_i, b_i) for a_i, b_i in zip(a, b)]. Two Lists are paired by position up to the
// shorter, as zip pairs them, without a Tuple made for every pair.
template <class F>
py::PyResultOf<void> append_paired(const Value& a, const Value& b, F f, std::vector<Value>& out) {
  if (a.is(py::ValueKind::List) && b.is(py::ValueKind::List)) {
    const std::vector<Value>& x = py::seq_record(a).items;
    const std::vector<Value>& y = py::seq_record(b).items;
    const std::size_t n = std::min(x.size(), y.size());
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
      QV_TRY(r, f(x[i], y[i]));
      out.push_back(std::move(r));
    }
    return {};
  }
  const Value sources[] = {a, b};
  QV_TRY(pairs, py::py_zip(sources));
  for (const Value& pair : py::seq_record(pairs).items) {
    const auto& ab = py::tuple_items(pair);
    QV_TRY(r, f(ab[0], ab[1]));
    out.push_back(std::move(r));
  }
  return {};
}

// The entries of a List of Floats as doubles; none for any other sequence or entry.
std::optional<std::vector<double>> only_floats(const Value& x) {
  if (!x.is(py::ValueKind::List)) return std::nullopt;
  std::vector<double> out;
  out.reserve(py::seq_record(x).items.size());
  for (const Value& e : py::seq_record(x).items) {
    if (!e.is(py::ValueKind::Float)) return std::nullopt;
    out.push_back(e.float_value());
  }
  return out;
}

// The entries of a List of Floats and Ints as the doubles the runtime's float operators read them
// as (an Int through its nearest double); none for any other sequence or entry.
std::optional<std::vector<double>> float_entries(const Value& x) {
  if (!x.is(py::ValueKind::List)) return std::nullopt;
  std::vector<double> out;
  out.reserve(py::seq_record(x).items.size());
  for (const Value& e : py::seq_record(x).items) {
    if (e.is(py::ValueKind::Float)) out.push_back(e.float_value());
    else if (e.is(py::ValueKind::Int)) out.push_back(static_cast<double>(e.int_value()));
    else return std::nullopt;
  }
  return out;
}

// The residuals |p_i - t v_i| / scale on Floats, t and scale Floats (scale positive), handed to
// `largest`: the product, difference and division of each entry with their 3n steps.
py::PyResultOf<void> add_multiple_gaps(const std::vector<double>& p, const std::vector<double>& v, double t,
                                       double scale, ResidualMaximum& largest) {
  if (!py::work_step_many(3 * p.size())) return std::unexpected(py::work_limit_error());
  for (std::size_t i = 0; i < p.size(); ++i) QV_TRY_VOID(largest.add_float(std::fabs(p[i] - t * v[i]) / scale));
  return {};
}

// [f(a_i, b_i) for a_i, b_i in zip(a, b)].
template <class F>
PyResult paired(const Value& a, const Value& b, F f) {
  std::vector<Value> result;
  QV_TRY_VOID(append_paired(a, b, f, result));
  return py::make_list(std::move(result));
}

// A residual routine as a function value: it holds the result dict (one more reference) and is
// called once with its argument, None when none is passed.
PyResult call_holding(const Value& result, PyResult (*routine)(const Value&, const Value&), const Value& argument) {
  const Value function = py::make_function(
      [result, routine](std::span<const Value> args) { return routine(result, py::py_arg(args, 0)); });
  return py::py_call(function, std::span<const Value>(&argument, 1));
}

}  // namespace

namespace {

// sqrt(S) = root 2^-k for an exact S > 0: S 4^k lies in (1/2, 4), so its float is normal, and root
// is the root of that float.
struct ScaledRoot {
  double root = 0.0;
  std::int64_t k = 0;
};

py::PyResultOf<ScaledRoot> scaled_root(const Rational& S) {
  const std::int64_t k = (1 - la_rough_binary_exponent(S)) / 2;
  const Rational scaled = S * la_exact_power_of_two(2 * k);
  QV_TRY(root, pymath::pymath_call("sqrt", Value::float64(scaled.to_double())));
  return ScaledRoot{root.float_value(), k};
}

// root 2^-k rounded once, from its exact value.
py::PyResultOf<double> scaled_back(const ScaledRoot& r) {
  QV_TRY(root_exact, py::float_as_ratio(r.root));
  return (root_exact * la_exact_power_of_two(-r.k)).to_double();
}

}  // namespace

PyResult la_sqrt_exact(const Value& S) {
  QV_TRY(rounded, py::py_float(S));
  const std::optional<Rational> exact = py::py_as_exact(S);
  const double x = rounded.float_value();
  const bool tiny = exact && exact->sign() > 0 && x < kSmallestNormal;
  const bool huge = exact && exact->sign() > 0 && x - x != 0.0;
  if (!tiny && !huge) return pymath::pymath_call("sqrt", rounded);
  QV_TRY(root, scaled_root(*exact));
  QV_TRY(back, scaled_back(root));
  return Value::float64(back);
}

py::PyResultOf<void> la_sqrt_size_refusal(const Value& S, std::string_view symbol) {
  const std::optional<Rational> exact = py::py_as_exact(S);
  if (!exact || exact->sign() <= 0) return {};
  QV_TRY(root, scaled_root(*exact));
  QV_TRY(back, scaled_back(root));
  if (back != 0.0) return {};
  // floor(log10 sqrt(S)) = floor(floor(log10 S) / 2), found exactly: the root's float puts the root
  // of an exact power of ten (1e-698) just below it, an order too low.
  QV_TRY(order, la_decimal_order(S));
  return std::unexpected(la_refuse_out_of_range(symbol, order >= 0 ? order / 2 : -((1 - order) / 2)).error());
}

// ---- vector_norm ------------------------------------------------------------------------------------

PyResult la_vector_norm_compute(std::span<const Value> inputs) {
  QV_TRY(v, read_vector(py::py_arg(inputs, 0), "v", Value::none(), 1, Value::none()));
  QV_TRY(S, exact_dot_of(v, v));
  QV_TRY(norm, la_sqrt_exact(S));
  QV_TRY(total, exact_magnitude_sum_of(v));
  QV_TRY(norm1, py::py_float(total));
  QV_TRY(norm_inf, largest_magnitude_of(v));
  return py::make_dict({{py::make_str("norm"), std::move(norm)},
                        {py::make_str("norm1"), std::move(norm1)},
                        {py::make_str("norm_inf"), std::move(norm_inf)}});
}

pack::NativeResult la_vector_norm_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(v, lookup(in, "v"));
    QV_TRY(exact_S, exact_dot_of(v, v));
    QV_TRY(norm, lookup(out, "norm"));
    QV_TRY(r_norm, squared_gap(norm, exact_S));
    QV_TRY(total, exact_magnitude_sum_of(v));
    QV_TRY(expected_1, py::py_float(total));
    QV_TRY(norm1, lookup(out, "norm1"));
    // Both exact answers rounded once: measured against their own size, so that a norm of 1e-200
    // off by a millionth fails as one of 1 does.
    QV_TRY(r_1, la_measure_residual_against(norm1, expected_1));
    QV_TRY(expected_inf, largest_magnitude_of(v));
    QV_TRY(norm_inf, lookup(out, "norm_inf"));
    QV_TRY(r_inf, la_measure_residual_against(norm_inf, expected_inf));
    QV_TRY(s, sign_penalty(norm));
    const Value residuals[] = {r_norm, r_1, r_inf, s};
    return la_max_residual(residuals);
  });
}

// ---- unit_vector ------------------------------------------------------------------------------------

PyResult la_unit_vector_compute(std::span<const Value> inputs) {
  QV_TRY(typed, read_vector(py::py_arg(inputs, 0), "v", Value::none(), 1, Value::none()));
  // v / |v| does not change when v is scaled: a v whose every entry is subnormal (1e-320 holds 11
  // bits, and divided by its rounded length the quotient is 1e-4 off) is divided scaled near 1 by
  // a power of two, exactly since it is scaled up. Any other v is divided as it is, its length
  // taken from its decimal values.
  // A v whose length lies beyond the floats (1.7e308 beside -1.79e308) has a unit vector all the
  // same: it is divided scaled near 1 too, where its length cannot be formed as it is.
  const int k = la_largest_magnitude(typed) < kSmallestNormal ? la_largest_exponent(typed) : 0;
  QV_TRY(as_given, la_scaled_by_power_of_two(typed, -k));
  Value v = std::move(as_given);
  const auto length_of = [](const Value& w) -> PyResult {
    QV_TRY(N, la_vector_norm_compute(std::span<const Value>(&w, 1)));
    return lookup(N, "norm");
  };
  PyResult length = length_of(v);
  const bool beyond = length ? length->is(py::ValueKind::Float) && !std::isfinite(length->float_value())
                             : length.error().kind == py::PyErrorKind::Value;
  if (k == 0 && beyond) {
    QV_TRY(scaled, la_scaled_by_power_of_two(typed, -la_largest_exponent(typed)));
    v = std::move(scaled);
    length = length_of(v);
  }
  if (!length) return length;
  const Value n = std::move(*length);
  if (py::py_eq(n, Value::int64(0))) return refuse(kNoDirection);
  QV_TRY(unit, mapped_entries(v, [&n](const Value& x) { return py::py_truediv(x, n); }));
  return with_output("unit", std::move(unit));
}

pack::NativeResult la_unit_vector_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(u, lookup(out, "unit"));
    QV_TRY(v_in, lookup(in, "v"));
    // Judged with v scaled near 1, as it was divided: the measures do not change with v's scale,
    // and a |v| whose squares underflow to 0.0 would let any direction pass.
    QV_TRY(v, la_scaled_by_power_of_two(v_in, -la_balancing_exponent(v_in)));
    QV_TRY(nu_count, length(u));
    QV_TRY(nv_count, length(v));
    if (nu_count != nv_count) return la_get_fail_residual();
    QV_TRY(n_v, la_compute_vector_norm(v));
    QV_TRY(n_u, la_compute_vector_norm(u));
    QV_TRY(off_one, py::py_sub(n_u, Value::float64(1.0)));
    QV_TRY(r_len, py::py_abs(off_one));
    QV_TRY(denominator, la_residual_scale(n_v));
    const std::optional<std::vector<double>> u_floats = only_floats(u);
    const std::optional<std::vector<double>> v_doubles = u_floats ? float_entries(v) : std::nullopt;
    if (v_doubles && v_doubles->size() == u_floats->size() && n_v.is(py::ValueKind::Float) &&
        denominator.is(py::ValueKind::Float)) {
      // |u_i |v| - v_i| is |v_i - |v| u_i|: a difference negated is exactly the other's negation.
      ResidualMaximum largest;
      QV_TRY_VOID(largest.add(r_len));
      QV_TRY_VOID(add_multiple_gaps(*v_doubles, *u_floats, n_v.float_value(), denominator.float_value(), largest));
      return largest.take();
    }
    std::vector<Value> residuals{r_len};
    QV_TRY_VOID(append_paired(u, v, [&](const Value& u_i, const Value& v_i) -> PyResult {
      QV_TRY(t, py::py_mul(u_i, n_v));
      QV_TRY(d, py::py_sub(t, v_i));
      return magnitude_over(d, denominator);
    }, residuals));
    return la_max_residual(residuals);
  });
}

// ---- distance_between_points ----------------------------------------------------------------------

PyResult la_distance_between_points_compute(std::span<const Value> inputs) {
  QV_TRY(pair, read_same_length(inputs, "p", "r", kPointsDiffer));
  QV_TRY(S, exact_squared_distance_of(py::tuple_items(pair)[0], py::tuple_items(pair)[1]));
  QV_TRY(distance, la_sqrt_exact(S));
  return with_output("distance", std::move(distance));
}

PyResult la_measure_distance_residual(const Value& result, const Value& S) {
  QV_TRY(d, lookup(result, "distance"));
  QV_TRY(q, squared_gap(d, S));
  QV_TRY(again, lookup(result, "distance"));
  QV_TRY(s, sign_penalty(again));
  return py::py_add(q, s);
}

pack::NativeResult la_distance_between_points_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(p, lookup(in, "p"));
    QV_TRY(r, lookup(in, "r"));
    QV_TRY(exact_S, exact_squared_distance_of(p, r));
    return call_holding(out, la_measure_distance_residual, exact_S);
  });
}

// ---- vector_projection ----------------------------------------------------------------------------

namespace {

// float(t) |v|, or, where float(t) is no normal float while the product may be one, the exact t
// times the float |v| rounded once. A float(t) of 0.0 is such a case unless t is exactly zero: a
// tiny u against a huge v (1e-300 against 1e300) has t = 1e-600, and 0.0 |v| would show the
// scalar projection -1e-300 as 0. Where |v| is itself below the normal floats it holds too few
// digits for that product (|(1e-320, 1e-320)| keeps some 12 bits), and the projection is
// u.v / |v| = sign(u.v) sqrt((u.v)^2 / (v.v)), its root rounded from the exact quotient.
PyResult scalar_projection(const Value& t, const Value& t_float, const Value& norm_v, const Value& uv, const Value& vv) {
  const double x = t_float.float_value();
  const double size = x < 0 ? -x : x;
  const bool exact_zero = x == 0.0 && py::py_eq(t, Value::int64(0));
  if (exact_zero || (size >= kSmallestNormal && x - x == 0.0)) return py::py_mul(t_float, norm_v);
  if (!(std::fabs(norm_v.float_value()) >= kSmallestNormal)) {
    QV_TRY(uv_squared, py::py_mul(uv, uv));
    QV_TRY(quotient, py::py_truediv(uv_squared, vv));
    QV_TRY(length, la_sqrt_exact(quotient));
    QV_TRY(negative, py::py_lt(uv, Value::int64(0)));
    return negative ? py::py_neg(length) : PyResult(length);
  }
  QV_TRY(norm_exact, py::float_as_ratio(norm_v.float_value()));
  QV_TRY(product, py::py_mul(t, py::make_fraction(std::move(norm_exact))));
  return py::py_float(product);
}

}  // namespace

PyResult la_vector_projection_compute(std::span<const Value> inputs) {
  QV_TRY(pair, read_same_length(inputs, "u", "v", kSameLength));
  // Each vector's entries are read as decimals once for the three sums over them.
  const vector_access::DecimalEntries v(py::tuple_items(pair)[1]);
  QV_TRY(vv, exact_dot_of(v, v));
  // Exact: only a v of zeros is refused; a v of tiny entries passes.
  if (py::py_eq(vv, Value::int64(0))) return refuse(kZeroProjection);
  QV_TRY(uv, exact_dot_of(vector_access::DecimalEntries(py::tuple_items(pair)[0]), v));
  QV_TRY(t, py::py_truediv(uv, vv));
  QV_TRY(projection, exact_multiples_of(t, v));
  QV_TRY(t_float, py::py_float(t));
  QV_TRY(norm_v, la_sqrt_exact(vv));
  QV_TRY(scalar, scalar_projection(t, t_float, norm_v, uv, vv));
  return py::make_dict(
      {{py::make_str("projection"), std::move(projection)}, {py::make_str("scalar_projection"), std::move(scalar)}});
}

namespace {

// |(u - p) . v| / (scale |v|) on Floats: the n differences and the dot product's n products and
// fsum as la_dot_product forms them, with their steps, without the List of differences.
PyResult orthogonality_of_floats(const std::vector<double>& u, const std::vector<double>& p,
                                 const std::vector<double>& v, const Value& scale, const Value& nv) {
  if (!py::work_step_many(u.size())) return std::unexpected(py::work_limit_error());
  std::vector<double> products(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) products[i] = u[i] - p[i];
  if (!py::work_step_many(u.size())) return std::unexpected(py::work_limit_error());
  for (std::size_t i = 0; i < u.size(); ++i) products[i] *= v[i];
  QV_TRY(rv, pymath::pymath_fsum_doubles(products));
  QV_TRY(scale_nv, py::py_mul(scale, nv));
  return magnitude_over(Value::float64(rv), scale_nv);
}

}  // namespace

PyResult la_measure_projection_residual(const Value& in, const Value& out) {
  QV_TRY(u_in, lookup(in, "u"));
  QV_TRY(v_in, lookup(in, "v"));
  QV_TRY(p_out, lookup(out, "projection"));
  QV_TRY(s_out, lookup(out, "scalar_projection"));
  // Every measure below is homogeneous of degree 0 in u (with p and s) and in v apart: each is run
  // on them scaled near 1 by exact powers of two, so that no product or square leaves the floats.
  const Value u_and_p[] = {u_in, p_out, s_out};
  const int a = la_balancing_exponent(py::make_list(std::vector<Value>(std::begin(u_and_p), std::end(u_and_p))));
  const int b = la_balancing_exponent(v_in);
  QV_TRY(u, la_scaled_by_power_of_two(u_in, -a));
  QV_TRY(v, la_scaled_by_power_of_two(v_in, -b));
  QV_TRY(p, la_scaled_by_power_of_two(p_out, -a));
  QV_TRY(s, la_scaled_by_power_of_two(s_out, -a));
  QV_TRY(np, length(p));
  QV_TRY(nv_count, length(v));
  if (np != nv_count) return la_get_fail_residual();
  QV_TRY(nv, la_compute_vector_norm(v));
  QV_TRY(pv, la_dot_product(p, v));
  QV_TRY(nv2, py::py_mul(nv, nv));
  QV_TRY(t, py::py_truediv(pv, nv2));
  QV_TRY(norm_u, la_compute_vector_norm(u));
  QV_TRY(scale, la_residual_scale(norm_u));
  // The residuals e1, the n gaps and e3, in this order.
  ResidualMaximum largest;
  const std::optional<std::vector<double>> u_floats = only_floats(u), p_floats = only_floats(p), v_floats = only_floats(v);
  if (u_floats && p_floats && v_floats && u_floats->size() == v_floats->size() && p_floats->size() == v_floats->size() &&
      t.is(py::ValueKind::Float) && scale.is(py::ValueKind::Float)) {
    QV_TRY(e1, orthogonality_of_floats(*u_floats, *p_floats, *v_floats, scale, nv));
    QV_TRY_VOID(largest.add(std::move(e1)));
    QV_TRY_VOID(add_multiple_gaps(*p_floats, *v_floats, t.float_value(), scale.float_value(), largest));
  } else {
    QV_TRY(r, paired(u, p, py::py_sub));
    QV_TRY(rv, la_dot_product(r, v));
    QV_TRY(scale_nv, py::py_mul(scale, nv));
    QV_TRY(e1, magnitude_over(rv, scale_nv));
    std::vector<Value> residuals{std::move(e1)};
    // e2 is the largest |p_i - t v_i| over scale: each is scaled on its own (scale is positive) so
    // that the maximum sees a NaN among them.
    QV_TRY_VOID(append_paired(p, v, [&](const Value& p_i, const Value& v_i) -> PyResult {
      QV_TRY(tv, py::py_mul(t, v_i));
      QV_TRY(d, py::py_sub(p_i, tv));
      return magnitude_over(d, scale);
    }, residuals));
    for (Value& r : residuals) QV_TRY_VOID(largest.add(std::move(r)));
  }
  QV_TRY(pv_again, la_dot_product(p, v));
  QV_TRY(along, py::py_truediv(pv_again, nv));
  QV_TRY(gap, py::py_sub(s, along));
  QV_TRY(e3, magnitude_over(gap, scale));
  QV_TRY_VOID(largest.add(std::move(e3)));
  return largest.take();
}

pack::NativeResult la_vector_projection_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_projection_residual);
}

// ---- angle_between_vectors ------------------------------------------------------------------------

namespace {

// The vector and its float norm; a nonzero vector whose float squares underflow is lifted first, so
// that only the zero vector keeps the norm 0.
py::PyResultOf<std::pair<Value, Value>> normable(const Value& x) {
  QV_TRY(norm, la_compute_vector_norm(x));
  QV_TRY(tiny, py::py_lt(norm, Value::float64(kSmallestNormalRoot)));
  if (!tiny) return std::pair{x, norm};
  QV_TRY(items, entries(x));
  bool all_zero = true;
  for (const Value& entry : items) all_zero = all_zero && py::py_eq(entry, Value::int64(0));
  if (all_zero) return std::pair{x, norm};
  QV_TRY(lifted, mapped(items, [](const Value& e) { return py::py_mul(e, Value::float64(kTinyVectorLift)); }));
  QV_TRY(lifted_norm, la_compute_vector_norm(lifted));
  return std::pair{lifted, lifted_norm};
}

// The norm of [op(a_i, b_i)], after the n steps of its n operators.
template <class Op>
PyResult norm_of_pairs(const std::vector<double>& a, const std::vector<double>& b, Op op) {
  if (!py::work_step_many(a.size())) return std::unexpected(py::work_limit_error());
  std::vector<double> entries(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) entries[i] = op(a[i], b[i]);
  return la_compute_vector_norm_of_doubles(entries);
}

// The half angle's two lengths |a - b| and |a + b| of the unit vectors a = x / |x| and b = y / |y|,
// where every entry is a Float or an Int: the same divisions, differences and sums as the Float
// operators form them (both norms are nonzero Floats), with their steps in the same order, and the
// same norm of each; only the vectors stay doubles instead of Lists.
py::PyResultOf<std::pair<Value, Value>> half_angle_lengths(std::vector<double> a, double norm_a,
                                                           std::vector<double> b, double norm_b) {
  for (auto [entries, norm] : {std::pair{&a, norm_a}, std::pair{&b, norm_b}}) {
    if (!py::work_step_many(entries->size())) return std::unexpected(py::work_limit_error());
    for (double& e : *entries) e /= norm;
  }
  QV_TRY(d, norm_of_pairs(a, b, [](double x, double y) { return x - y; }));
  QV_TRY(s, norm_of_pairs(a, b, [](double x, double y) { return x + y; }));
  return std::pair{std::move(d), std::move(s)};
}

PyResult divided(const Value& x, const Value& n) {
  return mapped_entries(x, [&n](const Value& e) { return py::py_truediv(e, n); });
}

}  // namespace

PyResult la_angle_between_vectors_compute(std::span<const Value> inputs) {
  QV_TRY(pair, read_same_length(inputs, "u", "v", kSameLength));
  QV_TRY(u, normable(py::tuple_items(pair)[0]));
  QV_TRY(v, normable(py::tuple_items(pair)[1]));
  if (py::py_eq(u.second, Value::int64(0)) || py::py_eq(v.second, Value::int64(0))) return refuse(kZeroAngle);
  Value d, s;
  std::optional<std::vector<double>> x = float_entries(u.first);
  std::optional<std::vector<double>> y = x ? float_entries(v.first) : std::nullopt;
  if (y && u.second.is(py::ValueKind::Float) && v.second.is(py::ValueKind::Float)) {
    QV_TRY(lengths, half_angle_lengths(std::move(*x), u.second.float_value(), std::move(*y), v.second.float_value()));
    d = std::move(lengths.first);
    s = std::move(lengths.second);
  } else {
    QV_TRY(a, divided(u.first, u.second));
    QV_TRY(b, divided(v.first, v.second));
    QV_TRY(differences, paired(a, b, py::py_sub));
    QV_TRY(d_value, la_compute_vector_norm(differences));
    QV_TRY(sums, paired(a, b, py::py_add));
    QV_TRY(s_value, la_compute_vector_norm(sums));
    d = std::move(d_value);
    s = std::move(s_value);
  }
  QV_TRY(half, pymath::py_atan2(d, s));
  QV_TRY(theta, py::py_mul(Value::int64(2), half));
  QV_TRY(degrees, pymath::pymath_call("degrees", theta));
  return py::make_dict(
      {{py::make_str("angle_degrees"), std::move(degrees)}, {py::make_str("angle_radians"), std::move(theta)}});
}

PyResult la_measure_angle_residual(const Value& in, const Value& out) {
  QV_TRY(u_in, lookup(in, "u"));
  QV_TRY(v_in, lookup(in, "v"));
  QV_TRY(theta, lookup(out, "angle_radians"));
  const vector_access::DecimalEntries u_entries(u_in), v_entries(v_in);
  QV_TRY(uu_value, exact_dot_of(u_entries, u_entries));
  QV_TRY(vv_value, exact_dot_of(v_entries, v_entries));
  QV_TRY(uv_value, exact_dot_of(u_entries, v_entries));
  // Each squared length below 1, or huge, is brought into [1, 8) by an exact power of 4 (and u . v
  // by the matching power of 2): every ratio below is unchanged, and no product of lengths
  // underflows or overflows.
  const Rational uu0 = *py::py_as_exact(uu_value);
  const Rational vv0 = *py::py_as_exact(vv_value);
  const std::int64_t i = lift_exponent(uu0);
  const std::int64_t j = lift_exponent(vv0);
  const Value uu = exact_value(uu0 * la_exact_power_of_two(2 * i));
  const Value vv = exact_value(vv0 * la_exact_power_of_two(2 * j));
  const Value uv = exact_value(*py::py_as_exact(uv_value) * la_exact_power_of_two(i + j));

  QV_TRY(uu_float, py::py_float(uu));
  QV_TRY(root_uu, pymath::pymath_call("sqrt", uu_float));
  QV_TRY(vv_float, py::py_float(vv));
  QV_TRY(root_vv, pymath::pymath_call("sqrt", vv_float));
  QV_TRY(n, py::py_mul(root_uu, root_vv));
  QV_TRY(uuvv, py::py_mul(uu, vv));
  QV_TRY(uv2, py::py_mul(uv, uv));
  QV_TRY(lagrange, py::py_sub(uuvv, uv2));
  QV_TRY(lagrange_float, py::py_float(lagrange));
  QV_TRY(w, pymath::pymath_call("sqrt", lagrange_float));

  QV_TRY(low, py::py_neg(Value::float64(kAngleSlack)));
  QV_TRY(high, py::py_add(Value::float64(kPi), Value::float64(kAngleSlack)));
  QV_TRY(above_low, py::py_le(low, theta));
  bool in_range = above_low;
  if (in_range) {
    QV_TRY(below_high, py::py_le(theta, high));
    in_range = below_high;
  }
  QV_TRY(range, in_range ? PyResult(Value::float64(0.0)) : la_get_fail_residual());

  QV_TRY(cos_theta, pymath::pymath_call("cos", theta));
  QV_TRY(cos_n, py::py_mul(cos_theta, n));
  QV_TRY(uv_float, py::py_float(uv));
  QV_TRY(cos_gap, py::py_sub(cos_n, uv_float));
  QV_TRY(e_cos, magnitude_over(cos_gap, n));
  QV_TRY(sin_theta, pymath::pymath_call("sin", theta));
  QV_TRY(sin_n, py::py_mul(sin_theta, n));
  QV_TRY(sin_gap, py::py_sub(sin_n, w));
  QV_TRY(e_sin, magnitude_over(sin_gap, n));
  QV_TRY(deg, lookup(out, "angle_degrees"));
  QV_TRY(expected_deg, pymath::pymath_call("degrees", theta));
  QV_TRY(deg_gap, py::py_sub(deg, expected_deg));
  QV_TRY(deg_size, py::py_abs(deg));
  QV_TRY(deg_scale, at_least_one(deg_size));
  QV_TRY(e_deg, magnitude_over(deg_gap, deg_scale));
  const Value residuals[] = {e_cos, e_sin, e_deg, range};
  return la_max_residual(residuals);
}

pack::NativeResult la_angle_between_vectors_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_measure_angle_residual);
}

// ---- parallelogram_area ---------------------------------------------------------------------------

PyResult la_parallelogram_area_compute(std::span<const Value> inputs) {
  const Value most = Value::int64(kSpaceDimension);
  QV_TRY(u, read_vector(py::py_arg(inputs, 0), "u", Value::none(), kPlaneDimension, most));
  QV_TRY(v, read_vector(py::py_arg(inputs, 1), "v", Value::none(), kPlaneDimension, most));
  QV_TRY(nu, py::py_len(u));
  QV_TRY(nv, py::py_len(v));
  if (!py::py_eq(nu, nv)) return refuse(kAreaLengths);
  QV_TRY(a, la_make_exact_vector(u));
  QV_TRY(b, la_make_exact_vector(v));
  QV_TRY(uu, exact_dot(a, a));
  QV_TRY(vv, exact_dot(b, b));
  QV_TRY(uv, exact_dot(a, b));
  QV_TRY(uuvv, py::py_mul(uu, vv));
  QV_TRY(uv2, py::py_mul(uv, uv));
  // Never negative (Cauchy-Schwarz, exactly); 0 exactly for parallel sides or a zero side.
  QV_TRY(s, py::py_sub(uuvv, uv2));
  // An area whose nearest float is 0 is refused with its size; a subnormal one is answered, as every
  // answer below the normal floats is. The triangle is the root of its own exact square: half of a
  // subnormal area's float is rounded again, to 0 for the least subnormal.
  QV_TRY_VOID(la_sqrt_size_refusal(s, "area"));
  QV_TRY(area, la_sqrt_exact(s));
  QV_TRY(s_quarter, py::py_truediv(s, Value::int64(4)));
  QV_TRY_VOID(la_sqrt_size_refusal(s_quarter, "triangle_area"));
  QV_TRY(triangle, la_sqrt_exact(s_quarter));
  return py::make_dict({{py::make_str("area"), std::move(area)}, {py::make_str("triangle_area"), std::move(triangle)}});
}

PyResult la_measure_parallelogram_residual(const Value& result, const Value& reference) {
  const Value two = Value::int64(2);
  QV_TRY(claimed_area, lookup(result, "area"));
  QV_TRY(reference_area_in, lookup(reference, "area"));
  QV_TRY(claimed_triangle, lookup(result, "triangle_area"));
  // Areas scaled near 1 by the same exact power of two, so that their squares stay floats and the
  // comparison is relative at every scale.
  const int k = reference_area_in.is(py::ValueKind::Float) ? la_binary_exponent(reference_area_in.float_value()) : 0;
  QV_TRY(area, la_scaled_by_power_of_two(claimed_area, -k));
  QV_TRY(reference_area, la_scaled_by_power_of_two(reference_area_in, -k));
  QV_TRY(triangle, la_scaled_by_power_of_two(claimed_triangle, -k));
  QV_TRY(claimed_square, py::py_pow(area, two));
  QV_TRY(reference_square, py::py_pow(reference_area, two));
  QV_TRY(gap, py::py_sub(claimed_square, reference_square));
  QV_TRY(denominator, la_residual_scale(reference_square));
  QV_TRY(r1, magnitude_over(gap, denominator));
  QV_TRY(half, py::py_truediv(area, two));
  // Below the normal floats the triangle and the area are each rounded once to the subnormals'
  // spacing, so the triangle may lie that far from half the area.
  QV_TRY(triangle_gap, py::py_sub(triangle, half));
  QV_TRY(beyond_rounding, la_beyond_subnormal_rounding(triangle_gap, k, 2.0));
  QV_TRY(r2, py::py_truthy(beyond_rounding) ? la_measure_scalar_residual(triangle, half) : PyResult(Value::float64(0.0)));
  QV_TRY(r3, sign_penalty(area));
  const Value residuals[] = {r1, r2, r3};
  return la_max_residual(residuals);
}

pack::NativeResult la_parallelogram_area_check(PyResult computed, const pack::InputMap& inputs) {
  // A second run of the same compute; the tests pin its values by independent numbers.
  return la_run_check(std::move(computed), inputs, [](const Value& in, const Value& out) -> PyResult {
    QV_TRY(u, lookup(in, "u"));
    QV_TRY(v, lookup(in, "v"));
    const Value arguments[] = {u, v};
    QV_TRY(reference, la_parallelogram_area_compute(arguments));
    return call_holding(out, la_measure_parallelogram_residual, reference);
  });
}

}  // namespace qv::la
