// The polynomial capabilities, each compute beside its check: exact evaluation, the Newton and
// secant iterations under one driver, and bisection of a bracket proved to hold exactly one root.
// The iterations run in floats on the coefficients as typed; an answer is given only when it passes
// the same root test that the checks apply.
#include "procedures/numerical/root_finding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "exact/answer_range.hpp"
#include "procedures/common/check.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/float_range_constants.hpp"
#include "procedures/numerical/polynomials.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "procedures/common/recompute.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/exact.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using py::PyResult;
using py::PyResultOf;
using py::Value;

constexpr std::string_view kConstant = "a constant polynomial has no isolated root";
constexpr std::string_view kNewtonBreaksDown = "p'(x) = 0 at an iterate: Newton's method breaks down";
constexpr std::string_view kHorizontalSecant = "p(x0) = p(x1): the secant line is horizontal";
// The same stall met at a later pair of iterates, where p(x0) and p(x1) of the starting points differ.
constexpr std::string_view kHorizontalLaterSecant =
    "p has the same value at two successive iterates: the secant line through them is horizontal";
constexpr std::string_view kDiverged = "the iteration diverged";
constexpr std::string_view kNoConvergence = "the iteration did not converge in 200 steps";
constexpr std::string_view kIllConditionedIterate = "the iteration did not reach a simple, well-conditioned root";
constexpr std::string_view kNotARoot = "the iteration did not converge to a root";
constexpr std::string_view kSameStart = "the two starting points must differ";
constexpr std::string_view kUnordered = "the interval must have a < b";
constexpr std::string_view kEndIsRoot =
    "an end of the interval is itself a root: give an interval with the root strictly inside";
constexpr std::string_view kSameSigns = "p(a) and p(b) must have opposite signs";
constexpr std::string_view kNotOneRoot = "the interval must contain exactly one root";
constexpr std::string_view kIllConditionedBisection =
    "the root is too ill-conditioned (a multiple or nearly multiple root)";

// The iteration's step cap; a simple root is reached in far fewer, a multiple one never.
constexpr int kMostSteps = 200;
// "Below the last bit of x": 4.4e-16 is two units of rounding relative to the iterate.
constexpr double kLastBit = 4.4e-16;
// The iterate's size is floored at the smallest normal float, where two such units are two of the
// subnormals' spacing: an iterate near 0, or below the normal floats, ends on a step of a unit or
// two of its own, not on any step below a fixed size that lies far above the subnormal roots.
constexpr double kTinyScale = float_range::kSmallestNormal;
// The exact Newton steps that size a root below the floats: each doubles its digits once near it.
constexpr int kMostExactSteps = 64;
// A polishing step longer than this relative to the iterate is not a polish and is not taken.
constexpr double kPolishStep = 1e-12;
constexpr int kPolishSteps = 3;
// With finite ends the bracket reaches two adjacent floats in some 2100 halvings.
constexpr int kMostHalvings = 3000;

PyResult coefficients_of(const Value& value) { return la_read_coefficients(value, py::make_str("coefficients")); }

PyResultOf<bool> is_finite(const Value& x) {
  QV_TRY(finite, pymath::pymath_call("isfinite", x));
  return py::py_truthy(finite);
}

PyResult larger(Value a, Value b) {
  const Value pair[] = {std::move(a), std::move(b)};
  return py::py_min_max(pair, true);
}

PyResult root_dict(Value root) { return py::make_dict({{py::make_str("root"), std::move(root)}}); }

// Whether a value of p is a finite Float. A value beyond the floats is an overflow, which the
// iterations meet in floats, as a divergence; only values lost below the floats are judged exactly.
bool finite_float(const Value& v) { return v.is(py::ValueKind::Float) && std::isfinite(v.float_value()); }

// Whether p(x) is exactly 0 at the decimals the coefficients and x print as.
PyResultOf<bool> vanishes_exactly(const Value& coefficients, const Value& x) {
  QV_TRY(p, la_exact_polynomial_value(coefficients, x));
  return py::py_eq(p, Value::int64(0));
}

// The Float nearest the exact q; an infinity beyond the floats, which the driver reads as
// divergence.
Value rounded(const Value& q) { return Value::float64(py::fraction_value(q).to_double()); }

// The Newton step x - p(x)/p'(x) formed exactly at the decimals x and the coefficients print as and
// rounded once; None when p(x) is exactly 0, nothing when p'(x) is.
PyResultOf<std::optional<Value>> exact_newton_step(const Value& c, const Value& x) {
  QV_TRY(exact_x, la_make_exact(x, py::make_str(kExactEntryName)));
  QV_TRY(values, la_exact_value_and_slope(c, exact_x));
  if (py::py_eq(values.first, Value::int64(0))) return std::optional<Value>(Value::none());
  if (py::py_eq(values.second, Value::int64(0))) return std::optional<Value>();
  QV_TRY(ratio, py::py_truediv(values.first, values.second));
  QV_TRY(next, py::py_sub(exact_x, ratio));
  return std::optional<Value>(rounded(next));
}

// The next Newton iterate from the derivative list d and the coefficients c; None when x is a root
// (p(x) exactly 0), nothing when the slope is 0 at a point that is no root. In floats wherever both
// values stand for p and p' (la_float_value_resolved); exactly where either is lost below the
// floats (p(1e-200) of x^2 - 7.5e-201 x is 2.5e-401), so that a tiny root is met as any other.
PyResultOf<std::optional<Value>> newton_next(const Value& d, const Value& c, const Value& x) {
  QV_TRY(dv, la_eval_polynomial(d, x));
  QV_TRY(dv_resolved, la_float_value_resolved(d, x, dv));
  if (dv_resolved && py::py_eq(dv, Value::int64(0))) {
    // A zero slope at a root, as at the double root 1 of (x - 1)^2, ends the iteration there.
    QV_TRY(at_root, vanishes_exactly(c, x));
    if (at_root) return std::optional<Value>(Value::none());
    return std::optional<Value>();
  }
  QV_TRY(pv, la_eval_polynomial(c, x));
  QV_TRY(pv_resolved, la_float_value_resolved(c, x, pv));
  if ((!dv_resolved || !pv_resolved) && finite_float(dv) && finite_float(pv)) return exact_newton_step(c, x);
  QV_TRY(ratio, py::py_truediv(pv, dv));
  QV_TRY(next, py::py_sub(x, ratio));
  return std::optional<Value>(std::move(next));
}

PyResult la_newton_step(const Value& d, const Value& c, const Value& x) {
  QV_TRY(next, newton_next(d, c, x));
  if (!next) return la_refuse(kNewtonBreaksDown);
  return std::move(*next);
}

// Whether v is a Float of normal size: finite and at least the smallest normal float, not 0.
bool normal_float(const Value& v) {
  if (!v.is(py::ValueKind::Float)) return true;
  const double f = v.float_value() < 0 ? -v.float_value() : v.float_value();
  return std::isfinite(f) && f >= float_range::kSmallestNormal;
}

// The secant step formed exactly at the decimals the two points and the coefficients print as and
// rounded once; None when p is exactly 0 at both, the refusal `horizontal` when p is equal at both.
PyResult exact_secant_step(const Value& c, const Value& x, const Value& x_prev, std::string_view horizontal) {
  const Value name = py::make_str(kExactEntryName);
  QV_TRY(exact_x, la_make_exact(x, name));
  QV_TRY(exact_prev, la_make_exact(x_prev, name));
  QV_TRY(f1, la_exact_polynomial_value(c, x));
  QV_TRY(f0, la_exact_polynomial_value(c, x_prev));
  if (py::py_eq(f1, f0)) {
    if (py::py_eq(f1, Value::int64(0))) return Value::none();
    return la_refuse(horizontal);
  }
  QV_TRY(run, py::py_sub(exact_x, exact_prev));
  QV_TRY(rise, py::py_mul(f1, run));
  QV_TRY(slope, py::py_sub(f1, f0));
  QV_TRY(step, py::py_truediv(rise, slope));
  QV_TRY(next, py::py_sub(exact_x, step));
  return rounded(next);
}

// The next secant iterate; None when both points are roots. Exact where a value of p is lost below
// the floats, as for Newton's step. `horizontal` is the refusal where p is equal at both points: its
// words name the starting points only at the first step.
PyResult la_secant_step(const Value& c, const Value& x, const Value& x_prev, std::string_view horizontal) {
  QV_TRY(f1, la_eval_polynomial(c, x));
  QV_TRY(f0, la_eval_polynomial(c, x_prev));
  QV_TRY(f1_resolved, la_float_value_resolved(c, x, f1));
  QV_TRY(f0_resolved, la_float_value_resolved(c, x_prev, f0));
  if ((!f1_resolved || !f0_resolved) && finite_float(f1) && finite_float(f0))
    return exact_secant_step(c, x, x_prev, horizontal);
  if (py::py_eq(f1, f0)) {
    if (py::py_eq(f1, Value::int64(0))) return Value::none();
    return la_refuse(horizontal);
  }
  QV_TRY(run, py::py_sub(x, x_prev));
  QV_TRY(rise, py::py_mul(f1, run));
  QV_TRY(slope, py::py_sub(f1, f0));
  if (!py::py_eq(f1, Value::int64(0)) && !normal_float(rise)) {
    // f1 (x - x_prev) leaves the floats where the rest does not: about 1e200 both overflow, about
    // 1e-200 both vanish and the iteration would stop where it stands. The ratio of the values
    // is formed first there; the grouping as written stays wherever its product is a normal float.
    QV_TRY(ratio, py::py_truediv(f1, slope));
    QV_TRY(scaled_step, py::py_mul(ratio, run));
    return py::py_sub(x, scaled_step);
  }
  QV_TRY(step, py::py_truediv(rise, slope));
  return py::py_sub(x, step);
}

// Up to three Newton steps from the coefficients themselves, each taken only when finite and short;
// a zero slope or a root ends the polish.
PyResult polish(const Value& c, Value x) {
  for (int k = 0; k < kPolishSteps; ++k) {
    QV_TRY(dl, la_derivative_coefficients(c));
    QV_TRY(next, newton_next(dl, c, x));
    if (!next || next->is(py::ValueKind::None)) break;
    Value x_new = std::move(*next);
    QV_TRY(finite, is_finite(x_new));
    if (!finite) break;
    QV_TRY(size, py::py_abs(x));
    QV_TRY(scale, larger(Value::float64(1.0), size));
    QV_TRY(longest, py::py_mul(Value::float64(kPolishStep), scale));
    QV_TRY(change, py::py_sub(x_new, x));
    QV_TRY(moved, py::py_abs(change));
    QV_TRY(too_long, py::py_lt(longest, moved));
    if (too_long) break;
    x = std::move(x_new);
  }
  return x;
}

// The midpoint of the bracket. The sum is formed first, as the method states; when it is not finite
// (both ends near the largest float) the halves are added instead, since a sum that overflowed
// would give an infinite midpoint and end the halving of a valid bracket.
PyResult midpoint(const Value& lo, const Value& hi) {
  QV_TRY(sum, py::py_add(lo, hi));
  QV_TRY(finite, is_finite(sum));
  if (finite) return py::py_truediv(sum, Value::int64(2));
  QV_TRY(half_lo, py::py_truediv(lo, Value::int64(2)));
  QV_TRY(half_hi, py::py_truediv(hi, Value::int64(2)));
  return py::py_add(half_lo, half_hi);
}

PyResultOf<bool> positive(const Value& v) { return py::py_lt(Value::int64(0), v); }

// Whether the exact Sturm sequences prove one simple root of p, and no other, within the root
// test's window about x: x is then within 1e-12 of that root, whatever the rounding bound says.
PyResultOf<bool> proves_simple_root(const Value& coefficients, const Value& x) {
  QV_TRY(h, la_root_window(x));
  QV_TRY(left, py::py_sub(x, h));
  QV_TRY(right, py::py_add(x, h));
  QV_TRY(proved, la_brackets_one_simple_root(coefficients, left, right));
  return py::py_truthy(proved);
}

// An iterate as a double for the cycle test; None (before the first Newton step) and any other
// kind never equal anything.
double float_or_nan(const Value& v) {
  return v.is(py::ValueKind::Float) ? v.float_value() : std::numeric_limits<double>::quiet_NaN();
}

bool revisits(std::span<const std::pair<double, double>> states, double x, double x_prev) {
  return std::ranges::any_of(states, [&](const auto& s) { return s.first == x && s.second == x_prev; });
}

// The exact rational r as the double f and exponent e with r = f 2^e to f's 53 bits, at any size.
ScaledDouble to_scaled_double(const py::Rational& r) {
  if (r.is_zero()) return {};
  const auto e = static_cast<int>(la_rough_binary_exponent(r));
  return {(r * la_exact_power_of_two(-e)).to_double(), e};
}

// The root to answer for `root`, a float where the iteration or the halving stopped. At normal
// sizes, or where p vanishes at it exactly, it is `root` itself. At or below the subnormals (0
// included) the float may stand for another root of p: 1e300 x - 1e-300 has its root at 1e-600,
// and the iterations stop at 0.0, since a step from 0 rounds to 0; 2 x - 5e-324 has its root at
// 2.5e-324, whose nearest float is 5e-324, while the float step halves 5e-324 to 0. Newton's method
// from the float, every step exact and every iterate rounded to 53 bits with an exponent of its
// own, finds that root; its nearest float is answered where it is not 0 and passes the root test,
// and a root whose nearest float is 0 is refused with its size.
PyResult root_at_float_size(const Value& coefficients, Value root) {
  if (normal_float(root)) return root;
  QV_TRY(exact_root, vanishes_exactly(coefficients, root));
  if (exact_root) return root;
  const std::optional<py::Rational> start = la_exact_number(root, FloatReading::kShortestDecimal);
  if (!start) return root;
  py::Rational x = *start;
  ScaledDouble estimate = to_scaled_double(x);
  for (int k = 0; k < kMostExactSteps; ++k) {
    QV_TRY(values, la_exact_value_and_slope(coefficients, py::make_fraction(x)));
    const std::optional<py::Rational> value = la_exact_number(values.first);
    const std::optional<py::Rational> slope = la_exact_number(values.second);
    if (!value || !slope || value->is_zero() || slope->is_zero()) break;
    const ScaledDouble next = to_scaled_double(x - *value / *slope);
    if (next == estimate) break;
    estimate = next;
    QV_TRY(fraction, py::float_as_ratio(estimate.fraction));
    x = fraction * la_exact_power_of_two(estimate.exponent);
  }
  const double nearest = x.to_double();
  if (nearest == 0.0) {
    QV_TRY_VOID(la_scaled_size_refusal(estimate.fraction, estimate.exponent, "root", BelowNormal::kRefused));
    return root;
  }
  if (nearest == root.float_value()) return root;
  const Value candidate = Value::float64(nearest);
  const Value test_inputs = py::make_dict({{py::make_str("coefficients"), coefficients}});
  QV_TRY(outputs, root_dict(candidate));
  QV_TRY(test, la_check_polynomial_root(test_inputs, outputs, Value::none()));
  if (!py::py_eq(test, Value::float64(0.0))) return root;
  return candidate;
}

// The root test as the iterations' and bisection's checks apply it.
PyResult root_test(const Value& inputs, const Value& outputs, const Value& interval) {
  return la_check_polynomial_root(inputs, outputs, interval);
}

}  // namespace

PyResult la_polynomial_evaluation_compute(std::span<const Value> inputs) {
  QV_TRY(c, coefficients_of(py::py_arg(inputs, 0)));
  QV_TRY(x, la_make_exact(py::py_arg(inputs, 1), py::make_str("x")));
  QV_TRY(exact, la_exact_value_and_slope(c, x));
  // Rounded once; a result beyond the largest float is refused with its size, not shown as inf.
  QV_TRY(value, la_float_answers(exact.first, "value"));
  QV_TRY(derivative, la_float_answers(exact.second, "derivative"));
  return py::make_dict(
      {{py::make_str("value"), std::move(value)}, {py::make_str("derivative"), std::move(derivative)}});
}

pack::NativeResult la_polynomial_evaluation_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(
      std::move(computed), inputs,
      la_recompute_verification(la_polynomial_evaluation_compute, {"coefficients", "x"}, {"value", "derivative"}));
}

PyResult la_iterate_polynomial_root(const Value& coefficients, const RootStep& step, Value x, Value x_prev) {
  std::vector<std::pair<double, double>> states;
  for (int k = 1; k <= kMostSteps; ++k) {
    states.emplace_back(float_or_nan(x), float_or_nan(x_prev));
    QV_TRY(x_new, step(x, x_prev));
    if (x_new.is(py::ValueKind::None)) break;
    QV_TRY(finite, is_finite(x_new));
    if (!finite) return la_refuse(kDiverged);
    QV_TRY(change, py::py_sub(x_new, x));
    QV_TRY(moved, py::py_abs(change));
    QV_TRY(size, py::py_abs(x_new));
    QV_TRY(scale, larger(size, Value::float64(kTinyScale)));
    QV_TRY(last_bit, py::py_mul(Value::float64(kLastBit), scale));
    QV_TRY(done, py::py_le(moved, last_bit));
    if (!done) {
      QV_TRY(at_new, la_judged_value(coefficients, x_new));
      done = py::py_eq(at_new, Value::int64(0));
      // A step is a function of the current and the previous iterate, so a pair met before means
      // a cycle: its steps repeat and none will fall below the last bit. Where rounding in p makes
      // the iterates cycle about a root (two floats some units apart), p is within its rounding
      // bound and the root is as close as the floats locate it; a cycle anywhere else runs on.
      if (!done && revisits(states, float_or_nan(x_new), float_or_nan(x))) {
        QV_TRY(bound, la_rounding_bound(coefficients, x_new));
        QV_TRY(residual, py::py_abs(at_new));
        QV_TRY(within, py::py_le(residual, bound));
        done = within;
      }
    }
    x_prev = std::move(x);
    x = std::move(x_new);
    if (done) break;
    if (k == kMostSteps) return la_refuse(kNoConvergence);
  }
  QV_TRY(polished, polish(coefficients, std::move(x)));
  QV_TRY(conditioned, la_is_well_conditioned_root(coefficients, polished));
  if (!py::py_truthy(conditioned)) {
    // The rounding bound is a worst case: a root it cannot vouch for is still answered when the
    // exact count proves it, or where p vanishes exactly, at the decimals the coefficients and the
    // iterate print as. Near a multiple root p rounds to exactly 0 at floats some way off it
    // (4.699999968 for (x - 4.7)^2): a zero in floats alone answers nothing.
    QV_TRY(proved, proves_simple_root(coefficients, polished));
    if (!proved) {
      QV_TRY(exact_root, vanishes_exactly(coefficients, polished));
      if (!exact_root) return la_refuse(kIllConditionedIterate);
    }
  }
  const Value test_inputs = py::make_dict({{py::make_str("coefficients"), coefficients}});
  QV_TRY(outputs, root_dict(polished));
  QV_TRY(test, root_test(test_inputs, outputs, Value::none()));
  if (!py::py_eq(test, Value::float64(0.0))) return la_refuse(kNotARoot);
  return root_at_float_size(coefficients, std::move(polished));
}

PyResult la_newton_root_compute(std::span<const Value> inputs) {
  QV_TRY(c, coefficients_of(py::py_arg(inputs, 0)));
  const Value& x0 = py::py_arg(inputs, 1);
  QV_TRY_VOID(la_check_finite(x0, py::make_str("x0")));
  QV_TRY(count, py::py_len(c));
  QV_TRY(constant, py::py_lt(count, Value::int64(2)));
  if (constant) return la_refuse(kConstant);
  QV_TRY(d, la_derivative_coefficients(c));
  const RootStep step = [d, c](const Value& x, const Value&) { return la_newton_step(d, c, x); };
  QV_TRY(start, py::py_float(x0));
  QV_TRY(root, la_iterate_polynomial_root(c, step, std::move(start), Value::none()));
  return root_dict(std::move(root));
}

PyResult la_secant_root_compute(std::span<const Value> inputs) {
  QV_TRY(c, coefficients_of(py::py_arg(inputs, 0)));
  const Value& x0 = py::py_arg(inputs, 1);
  const Value& x1 = py::py_arg(inputs, 2);
  QV_TRY_VOID(la_check_finite(x0, py::make_str("x0")));
  QV_TRY_VOID(la_check_finite(x1, py::make_str("x1")));
  QV_TRY(count, py::py_len(c));
  QV_TRY(constant, py::py_lt(count, Value::int64(2)));
  if (constant) return la_refuse(kConstant);
  if (py::py_eq(x0, x1)) return la_refuse(kSameStart);
  QV_TRY(current, py::py_float(x1));
  QV_TRY(previous, py::py_float(x0));
  const RootStep step = [c, first = current, first_prev = previous](const Value& x, const Value& x_prev) {
    const bool at_start = float_or_nan(x) == float_or_nan(first) && float_or_nan(x_prev) == float_or_nan(first_prev);
    return la_secant_step(c, x, x_prev, at_start ? kHorizontalSecant : kHorizontalLaterSecant);
  };
  QV_TRY(root, la_iterate_polynomial_root(c, step, std::move(current), std::move(previous)));
  return root_dict(std::move(root));
}

pack::NativeResult la_secant_root_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& given, const Value& outputs) -> PyResult {
    QV_TRY(residual, root_test(given, outputs, Value::none()));
    return py::py_float(residual);
  });
}

PyResult la_bisection_root_compute(std::span<const Value> inputs) {
  QV_TRY(p, coefficients_of(py::py_arg(inputs, 0)));
  const Value& a = py::py_arg(inputs, 1);
  const Value& b = py::py_arg(inputs, 2);
  QV_TRY_VOID(la_check_finite(a, py::make_str("a")));
  QV_TRY_VOID(la_check_finite(b, py::make_str("b")));
  QV_TRY(ordered, py::py_lt(a, b));
  if (!ordered) return la_refuse(kUnordered);
  QV_TRY(count, py::py_len(p));
  QV_TRY(constant, py::py_lt(count, Value::int64(2)));
  if (constant) return la_refuse(kConstant);
  // Each end's value is that of p itself, exactly: a value lost below the floats (p(5e-201) of x^2 -
  // 7.5e-201 x is -1.25e-401), or cancelled in them (p(1) of 1e-300 x^2 + x - 1 is 1e-300), is no
  // root and keeps its sign.
  QV_TRY(pa, la_exact_polynomial_value(p, a));
  QV_TRY(pb, la_exact_polynomial_value(p, b));
  if (py::py_eq(pa, Value::int64(0)) || py::py_eq(pb, Value::int64(0))) return la_refuse(kEndIsRoot);
  QV_TRY(pa_positive, positive(pa));
  QV_TRY(pb_positive, positive(pb));
  if (pa_positive == pb_positive) return la_refuse(kSameSigns);
  QV_TRY(roots, la_count_roots_sturm(p, a, b));
  if (!py::py_eq(roots, Value::int64(1))) return la_refuse(kNotOneRoot);

  QV_TRY(lo, py::py_float(a));
  QV_TRY(hi, py::py_float(b));
  for (int k = 0; k < kMostHalvings; ++k) {
    QV_TRY(m, midpoint(lo, hi));
    QV_TRY(at_or_below_lo, py::py_le(m, lo));
    if (at_or_below_lo) break;
    QV_TRY(at_or_above_hi, py::py_le(hi, m));
    if (at_or_above_hi) break;
    QV_TRY(pm, la_judged_value(p, m));
    if (py::py_eq(pm, Value::int64(0))) {
      lo = m;
      hi = std::move(m);
      break;
    }
    QV_TRY(pm_positive, positive(pm));
    if (pm_positive == pa_positive) {
      lo = std::move(m);
    } else {
      hi = std::move(m);
    }
  }
  QV_TRY(root, midpoint(lo, hi));
  QV_TRY(conditioned, la_is_well_conditioned_root(p, root));
  if (!py::py_truthy(conditioned)) {
    // The rounding bound is a worst case, often far above the rounding that the signs of p met;
    // the root is still answered when proved, or where p vanishes exactly (a multiple root met
    // exactly, as the iterations answer it), and when the root test, which the check applies,
    // passes. Any other multiple root, or a bracket that rounding led astray, is refused.
    QV_TRY(proved, proves_simple_root(p, root));
    if (!proved) {
      QV_TRY(exact_root, vanishes_exactly(p, root));
      if (!exact_root) return la_refuse(kIllConditionedBisection);
    }
    const Value test_inputs = py::make_dict({{py::make_str("coefficients"), p}});
    QV_TRY(outputs, root_dict(root));
    QV_TRY(test, root_test(test_inputs, outputs, Value::none()));
    if (!py::py_eq(test, Value::float64(0.0))) return la_refuse(kIllConditionedBisection);
  }
  QV_TRY(answered, root_at_float_size(p, std::move(root)));
  return root_dict(std::move(answered));
}

pack::NativeResult la_bisection_root_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, [](const Value& given, const Value& outputs) -> PyResult {
    QV_TRY(a, la_input(given, "a"));
    QV_TRY(b, la_input(given, "b"));
    return root_test(given, outputs, py::make_tuple({std::move(a), std::move(b)}));
  });
}

}  // namespace qv::la
